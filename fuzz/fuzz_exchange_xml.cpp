// Exchange documents and table dumps: the input is read as an imported file of either kind. A
// document that was read must write text that reads back into a document writing the same text;
// a document that was refused must say why. Anything else is a finding.
#include "catalogue/tables/ExchangeDocument.h"
#include "catalogue/tables/TableDump.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace {

template <class Document, class Acceptor> void Check(Acceptor& acceptor, const std::string& input)
{
    xmlBStringContext ctx(input);
    std::unique_ptr<Document> document(acceptor.ReadDocument(ctx));
    if (!document) {
        if (!ctx.HasError() || !*ctx.GetErrorText()) {
            std::fprintf(stderr, "refused without an error text\n");
            __builtin_trap();
        }
        return;
    }
    const std::string written = document->Write();
    std::unique_ptr<Document> again = Document::Read(written.c_str());
    if (!again || again->Write() != written) {
        std::fprintf(stderr, "read back differently: %s\n", written.c_str());
        __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    Check<xmlQORDB>(TheQORDBAcceptor(), input);
    Check<xmlCatalog>(TheCatalogAcceptor(), input);
    return 0;
}

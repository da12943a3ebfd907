#include "plugins/decoders/testing/DecoderPlugInTest.h"

#include "plugins/host/testing/TestPlugInManager.h"

namespace decodertest {

pnmtest::DecoderCalls CallsOf(IdpDecoder& decoder)
{
    return pnmtest::DecoderCalls{
        [&](const IdpDecodeParams* p, IdpDecodeOutput* o) { return decoder.PageDecode(p, o); },
        [&](const IdpDecodeParams* p, IdpDecodeStartInfo* i) { return decoder.PageDecodeStart(p, i); },
        [&](IdpDecodeStep* s) { return decoder.PageDecodeStep(s); }, [&]() { return decoder.PageDecodeStop(); }};
}

void DecoderPlugInTest::SetUp()
{
    manager_ = plugintest::StartPlugInManager(plugIns_.path(), journal_.path(), {module_});
    ASSERT_NE(manager_, nullptr);
    ASSERT_EQ(manager_->ScanFolders(LVX_FAMILY_DECODER), 1);
    Table<ID_PlugIn> decoders;
    manager_->GetDecoders(decoders);
    decoder_ = decoders[0];
}

LvxImageHandle DecoderPlugInTest::Open(pnmtest::MemoryPicture& picture)
{
    LvxImageHandle image = nullptr;
    ID_PlugIn* chosen = manager_->OpenWithDecoder(&picture.record, nullptr, &image, 1);
    EXPECT_EQ(chosen, decoder_) << picture.name;
    return chosen == decoder_ ? image : nullptr;
}

pnmtest::DecoderCalls DecoderPlugInTest::CallsOf(LvxImageHandle image)
{
    ID_PlugIn* decoder = decoder_;
    return pnmtest::DecoderCalls{
        [=](const IdpDecodeParams* p, IdpDecodeOutput* o) { return decoder->PageDecode(image, p, o); },
        [=](const IdpDecodeParams* p, IdpDecodeStartInfo* i) { return decoder->PageDecodeStart(image, p, i); },
        [=](IdpDecodeStep* s) { return decoder->PageDecodeStep(image, s); },
        [=]() { return decoder->PageDecodeStop(image); }};
}

void DecoderPlugInTest::DecodeBothWays(const std::string& name, const std::string& bytes, pnmtest::Page* whole,
                                       pnmtest::Page* byRows, int32_t afterEnd)
{
    pnmtest::MemoryPicture picture(name, bytes);
    LvxImageHandle image = Open(picture);
    ASSERT_NE(image, nullptr) << name;
    *whole = pnmtest::DecodeWhole(CallsOf(image));
    *byRows = pnmtest::DecodeByRows(CallsOf(image), afterEnd);
    EXPECT_EQ(decoder_->CloseImage(image), 0);
}

int32_t DecoderPlugInTest::OpenResult(const std::string& name, const std::string& bytes)
{
    pnmtest::MemoryPicture picture(name, bytes);
    LvxImageHandle image = nullptr;
    const int32_t result = decoder_->OpenImage(&picture.record, &image);
    if (image)
        decoder_->CloseImage(image);
    return result;
}

} // namespace decodertest

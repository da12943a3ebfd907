#pragma once
// A decoder plug-in's module in a private plug-in folder, found and loaded by the plug-in
// manager as the programs load it, with the calls the tests make on it and on its decoder
// classes.

#include "plugins/decoders/skeleton/IdpDecoder.h"
#include "plugins/decoders/testing/PnmTestSupport.h"
#include "plugins/host/PlugInManager.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace decodertest {

// The decoding calls of a decoder object, for DecodeWhole and DecodeByRows.
pnmtest::DecoderCalls CallsOf(IdpDecoder& decoder);

// The module given is the only plug-in of the folder; decoder_ is its wrapper.
class DecoderPlugInTest : public ::testing::Test {
protected:
    explicit DecoderPlugInTest(const char* module) : module_(module) {}

    void SetUp() override;
    void TearDown() override { manager_.reset(); }

    // Opens the picture through the manager's choice of decoder, which must be the plug-in.
    LvxImageHandle Open(pnmtest::MemoryPicture& picture);
    pnmtest::DecoderCalls CallsOf(LvxImageHandle image);
    // Opens the bytes, decodes the page at once and row by row (a step after the last row
    // answering afterEnd) and closes the picture.
    void DecodeBothWays(const std::string& name, const std::string& bytes, pnmtest::Page* whole,
                        pnmtest::Page* byRows, int32_t afterEnd = -1);
    // IDP_OpenImage's answer for the bytes under the name (the handle is closed again).
    int32_t OpenResult(const std::string& name, const std::string& bytes);
    // The file opened as the programs open pictures (a loaded image over the manager, which
    // chooses the decoder by the file's extension) and decoded at its full size, at once and
    // band by band: both bitmaps must show the page's pixels.
    void ExpectLoadedImage(const std::string& path, const pnmtest::Page& page);

    const char* module_;
    testsupport::TempDir plugIns_;
    testsupport::TempDir journal_;
    testsupport::TempDir work_;
    std::unique_ptr<PlugInManager> manager_;
    ID_PlugIn* decoder_ = nullptr;
};

} // namespace decodertest

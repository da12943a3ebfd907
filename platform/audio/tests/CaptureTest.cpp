// Capture buffers as the recorder sees them through the fake inputs: the ring wraps, the read
// position follows what was heard, and a notification comes per filled stretch.

#include "platform/audio/FakeAudioDevice.h"

#include <gtest/gtest.h>

using namespace audio;

namespace {

TEST(Capture, TheRingWrapsAndNotifiesPerStretch)
{
    FakeAudioDevice device;
    const PcmFormat format{1, 8000, 8};
    auto buffer = device.CreateCaptureBuffer("", format, 10);
    ASSERT_TRUE(buffer);
    int notices = 0;
    buffer->SetNotify(5, [&] { ++notices; });
    auto* fake = device.CaptureBuffers().at(0);
    fake->Feed({1, 2, 3});
    EXPECT_EQ(buffer->GetReadPosition(), 0u) << "nothing is heard before the start";
    ASSERT_TRUE(buffer->Start());
    fake->Feed({1, 2, 3});
    EXPECT_EQ(notices, 0);
    fake->Feed({4, 5, 6, 7, 8, 9, 10, 11});
    EXPECT_EQ(buffer->GetReadPosition(), 1u);
    EXPECT_EQ(notices, 2) << "passing 5 and the ring's end";
    EXPECT_EQ(std::vector<BYTE>(buffer->GetData(), buffer->GetData() + 10),
              (std::vector<BYTE>{11, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    device.SetRefuseCapture(true);
    EXPECT_FALSE(buffer->Start());
}

TEST(Capture, InputsAndTheFormatsTheyTake)
{
    FakeAudioDevice device;
    device.AddCaptureDevice("usb-1", "USB microphone");
    device.SetCaptureFormats([](const PcmFormat& f) { return f.samplesPerSec <= 22050; });
    ASSERT_EQ(device.ListCaptureDevices().size(), 2u);
    EXPECT_EQ(device.ListCaptureDevices()[1].description, "USB microphone");
    EXPECT_TRUE(device.IsCaptureFormatSupported("usb-1", PcmFormat{2, 22050, 16}));
    EXPECT_FALSE(device.IsCaptureFormatSupported("usb-1", PcmFormat{2, 44100, 16}));
    EXPECT_FALSE(device.IsCaptureFormatSupported("usb-1", PcmFormat{2, 8000, 24}));
    EXPECT_FALSE(device.IsCaptureFormatSupported("gone", PcmFormat{1, 8000, 8}));
    EXPECT_EQ(device.CreateCaptureBuffer("usb-1", PcmFormat{2, 44100, 16}, 100), nullptr);
    device.SetAvailable(false);
    EXPECT_TRUE(device.ListCaptureDevices().empty());
}

} // namespace

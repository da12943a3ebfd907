#include "platform/icm/DeviceIcm.h"

#include "platform/files/Paths.h"

#include <cstring>

namespace icm {

namespace {

// The profile of a path; sRGB for an empty path. Empty when the file is unusable.
Profile LoadOrSRGB(const std::string& path)
{
    return path.empty() ? Profile::SRGB() : Profile::FromFile(path);
}

// A file's identity for the transform's key, so that a profile file rewritten under the
// same name is read again.
std::string FileStamp(const std::string& path)
{
    if (path.empty())
        return "sRGB";
    files::FileFacts facts;
    if (files::GetFileFacts(path, &facts) != ERROR_SUCCESS)
        return path + "|missing";
    return path + "|" + std::to_string(facts.size) + "|" + std::to_string(facts.lastWrite.dwHighDateTime) + "." +
           std::to_string(facts.lastWrite.dwLowDateTime);
}

}  // namespace

Intent IntentFromLcs(LONG lcsIntent)
{
    switch (lcsIntent) {
    case LCS_GM_GRAPHICS:
        return kRelativeColorimetric;
    case LCS_GM_BUSINESS:
        return kSaturation;
    case LCS_GM_ABS_COLORIMETRIC:
        return kAbsoluteColorimetric;
    default:
        return kPerceptual;
    }
}

ColorSpace::ColorSpace(const LOGCOLORSPACE& record) : intent_(IntentFromLcs(record.lcsIntent))
{
    if (record.lcsCSType != static_cast<LONG>(LCS_sRGB))
        profilePath_.assign(record.lcsFilename, strnlen(record.lcsFilename, sizeof record.lcsFilename));
}

HCOLORSPACE CreateColorSpace(const LOGCOLORSPACE* record)
{
    if (!record || record->lcsSignature != LCS_SIGNATURE || record->lcsSize != sizeof(LOGCOLORSPACE))
        return nullptr;
    return new ColorSpace(*record);
}

BOOL DeleteColorSpace(HCOLORSPACE colorSpace)
{
    if (!colorSpace)
        return FALSE;
    delete colorSpace;
    return TRUE;
}

// ---- IcmContext -----------------------------------------------------------------------

IcmContext::IcmContext() = default;
IcmContext::~IcmContext() = default;

int IcmContext::SetICMMode(int mode)
{
    if (mode == ICM_ON)
        on_ = true;
    else if (mode == ICM_OFF)
        on_ = false;
    else if (mode != ICM_QUERY)
        return 0;
    return on_ ? ICM_ON : ICM_OFF;
}

HCOLORSPACE IcmContext::SetColorSpace(HCOLORSPACE colorSpace)
{
    if (!colorSpace) {
        inputPath_.clear();
        intent_ = kPerceptual;
        return nullptr;
    }
    inputPath_ = colorSpace->ProfilePath();
    intent_ = colorSpace->GetIntent();
    return colorSpace;
}

BOOL IcmContext::SetICMProfile(const char* path)
{
    if (!path || !*path) {
        outputPath_.clear();
        return TRUE;
    }
    if (!files::Exists(path))
        return FALSE;
    outputPath_ = path;
    return TRUE;
}

BOOL IcmContext::ColorMatchToTarget(const IcmContext* target, DWORD action)
{
    switch (action) {
    case CS_ENABLE:
        if (!target)
            return FALSE;
        proofPath_ = target->outputPath_;
        proofing_ = true;
        return TRUE;
    case CS_DISABLE:
    case CS_DELETE_TRANSFORM:
        proofing_ = false;
        proofPath_.clear();
        return TRUE;
    default:
        return FALSE;
    }
}

std::string IcmContext::CurrentKey(PixelLayout layout) const
{
    std::string key = std::to_string(static_cast<int>(layout)) + "\n" + std::to_string(intent_) + "\n" +
                      FileStamp(inputPath_) + "\n" + FileStamp(outputPath_);
    if (proofing_)
        key += "\n" + FileStamp(proofPath_);
    return key;
}

const Transform* IcmContext::GetTransform(PixelLayout layout)
{
    if (!on_)
        return nullptr;
    std::string key = CurrentKey(layout);
    if (key == cachedKey_)
        return cached_ && cached_->IsValid() ? cached_.get() : nullptr;
    cachedKey_ = key;
    cached_.reset();
    Profile input = LoadOrSRGB(inputPath_);
    Profile output = outputPath_.empty() ? Profile::SRGB() : Profile::FromFile(outputPath_);
    if (!output.IsValid())
        output = Profile::SRGB();  // an unreadable monitor profile: the display is taken for sRGB
    Profile proof;
    if (proofing_)
        proof = LoadOrSRGB(proofPath_);
    if (!input.IsValid() || (proofing_ && !proof.IsValid()))
        return nullptr;
    Transform transform = Transform::Create(input, output, layout, intent_, proofing_ ? &proof : nullptr);
    if (!transform.IsValid())
        return nullptr;
    cached_ = std::make_unique<Transform>(std::move(transform));
    return cached_.get();
}

}  // namespace icm

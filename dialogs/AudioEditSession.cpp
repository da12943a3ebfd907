#include "dialogs/AudioEditSession.h"

#include "model/FolderFactory.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/Paths.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace audioedit {
namespace {

bool ReadWave(const std::string& path, audio::WAVEFORMATEX* format, std::vector<BYTE>* samples)
{
    audio::WaveFile wave;
    if (wave.Open(path, nullptr, audio::WaveFile::kRead) != S_OK)
        return false;
    *format = *wave.GetFormat();
    format->cbSize = 0;
    try {
        samples->assign(wave.GetSize(), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    DWORD read = 0;
    return wave.Read(samples->data(), wave.GetSize(), &read) == S_OK && read == wave.GetSize();
}

bool WriteWave(const std::string& path, const audio::WAVEFORMATEX& format, const std::vector<BYTE>& samples)
{
    audio::WaveFile wave;
    DWORD written = 0;
    audio::WAVEFORMATEX pcm = format;
    pcm.cbSize = 0;
    const bool ok = wave.Open(path, &pcm, audio::WaveFile::kCreate) == S_OK &&
                    wave.Write(static_cast<DWORD>(samples.size()), samples.data(), &written) == S_OK;
    return wave.Close() == S_OK && ok;
}

bool IsPcmWeLoad(const audio::WAVEFORMATEX& format)
{
    return format.wFormatTag == audio::kWaveFormatPcm && (format.wBitsPerSample == 8 || format.wBitsPerSample == 16);
}

bool IsFourBit(const audio::WAVEFORMATEX& format)
{
    return (format.wFormatTag == audio::kWaveFormatImaAdpcm || format.wFormatTag == audio::kWaveFormatMsAdpcm) &&
           format.wBitsPerSample == 4;
}

std::string FileNameOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

audio::PcmFormat ToPcmFormat(const audio::WAVEFORMATEX& format)
{
    return audio::PcmFormat{format.nChannels, format.nSamplesPerSec, format.wBitsPerSample};
}

// ---- AudioRecorder

DWORD AudioRecorder::NotifySize(const audio::WAVEFORMATEX& format)
{
    const DWORD size = format.nAvgBytesPerSec > 8191 ? format.nAvgBytesPerSec / 8 : 1024;
    const DWORD align = std::max<DWORD>(1, format.nBlockAlign);
    return size - size % align;
}

AudioRecorder::~AudioRecorder()
{
    if (writer_)
        StopRecording();
}

bool AudioRecorder::MakeBuffer(const std::string& device, const audio::WAVEFORMATEX& format)
{
    buffer_.reset();
    format_ = format;
    notifySize_ = NotifySize(format);
    buffer_ = audio::TheCaptureSystem().CreateCaptureBuffer(device, ToPcmFormat(format), notifySize_ * kSteps);
    if (buffer_)
        buffer_->SetNotify(notifySize_, [this] {
            if (writer_ && onBlock_)
                onBlock_();
            const bool failedBefore = failed_;
            Store();
            if (failed_ && !failedBefore && onFailure_)
                onFailure_();
        });
    nextOffset_ = 0;
    return buffer_ != nullptr;
}

AudioRecorder::Start AudioRecorder::StartRecording(const std::string& path)
{
    auto writer = std::make_unique<audio::WaveFile>();
    audio::WAVEFORMATEX format = format_;
    format.cbSize = 0;
    if (writer->Open(path, &format, audio::WaveFile::kCreate) != S_OK)
        return kFileFailed;
    if (!buffer_ || !buffer_->Start()) {
        writer->Close();
        return kCaptureFailed;
    }
    writer_ = std::move(writer);
    nextOffset_ = 0;
    failed_ = false;
    return kStarted;
}

bool AudioRecorder::StoreRun(DWORD length)
{
    const DWORD size = buffer_->GetSize();
    const DWORD first = std::min(length, size - nextOffset_);
    DWORD written = 0;
    bool ok = writer_->Write(first, buffer_->GetData() + nextOffset_, &written) == S_OK;
    if (ok && length > first)
        ok = writer_->Write(length - first, buffer_->GetData(), &written) == S_OK;
    nextOffset_ = (nextOffset_ + length) % size;
    failed_ = failed_ || !ok;
    return ok;
}

bool AudioRecorder::Store()
{
    if (!writer_ || !buffer_ || failed_)
        return !failed_;
    const DWORD size = buffer_->GetSize();
    const DWORD run = (buffer_->GetReadPosition() + size - nextOffset_) % size;
    if (run < notifySize_)
        return true;
    return StoreRun(run - run % notifySize_);
}

bool AudioRecorder::StopRecording()
{
    if (!writer_)
        return true;
    bool ok = true;
    if (buffer_) {
        buffer_->Stop();
        ok = Store();
        // The last, partial block too: the end of what was said.
        const DWORD size = buffer_->GetSize();
        const DWORD rest = (buffer_->GetReadPosition() + size - nextOffset_) % size;
        if (ok && rest > 0)
            ok = StoreRun(rest);
    }
    ok = writer_->Close() == S_OK && ok && !failed_;
    writer_.reset();
    return ok;
}

// ---- AudioEditSession

AudioEditSession::AudioEditSession()
{
    if (files::MakeTempFolder(files::TempFolder(), "lumvex-audio-", &folder_) != ERROR_SUCCESS)
        folder_.clear();
}

AudioEditSession::~AudioEditSession()
{
    if (folder_.empty())
        return;
    std::error_code error;
    std::filesystem::remove_all(folder_, error);
}

void AudioEditSession::SetPicture(const std::string& folder, const std::string& fileName)
{
    pictureFolder_ = folder;
    pictureName_ = fileName;
}

bool AudioEditSession::Load(const std::string& path)
{
    audio::WAVEFORMATEX format{};
    std::vector<BYTE> samples;
    if (!ReadWave(path, &format, &samples) || !IsPcmWeLoad(format))
        return false;
    format_ = format;
    samples_ = std::move(samples);
    loaded_ = true;
    working_ = path;
    return true;
}

UINT AudioEditSession::Open(const std::string& path)
{
    audio::WaveFile wave;
    if (wave.Open(path, nullptr, audio::WaveFile::kRead) != S_OK)
        return IDS_UNSUPPORTED_AUDIO;
    const audio::WAVEFORMATEX format = *wave.GetFormat();
    wave.Close();
    if (IsPcmWeLoad(format))
        return Load(path) ? 0u : UINT{IDS_UNSUPPORTED_AUDIO};
    if (!IsFourBit(format) || folder_.empty())
        return IDS_UNSUPPORTED_AUDIO;
    // The conversion is the editor's own file, so it goes into its own folder whatever folder
    // the annotation came from.
    // The source may itself be a copy under that name: the conversion is made beside it first.
    const std::string converted = WorkingName(pictureName_, std::string(), folder_);
    const std::string part = converted + ".part";
    if (audio::ConvertWavToPcm(path, part) != audio::kConvertOk ||
        files::RenameInPlace(part, converted, true) != ERROR_SUCCESS || !Load(converted))
        return IDS_UNSUPPORTED_AUDIO;
    fourBit_ = true;
    return 0;
}

UINT AudioEditSession::OpenCopy(const std::string& path)
{
    if (folder_.empty())
        return IDS_UNSUPPORTED_AUDIO;
    const std::string copy = folder_ + "/" + FileNameOf(path);
    std::error_code error;
    if (!std::filesystem::copy_file(path, copy, std::filesystem::copy_options::overwrite_existing, error))
        return IDS_UNSUPPORTED_AUDIO;
    return Open(copy);
}

std::string AudioEditSession::RecordingTarget()
{
    if (working_.empty())
        working_ = WorkingName(pictureName_, std::string(), folder_);
    return working_;
}

bool AudioEditSession::WriteWorking(const std::vector<BYTE>& samples)
{
    return WriteWave(working_, format_, samples) && Load(working_);
}

UINT AudioEditSession::FinishRecording(RecordMode mode, const Markers& markers, int* startStep)
{
    const bool hadSound = loaded_;
    std::vector<BYTE> sound = samples_;
    const audio::WAVEFORMATEX loadedFormat = format_;
    const DWORD step = Step();
    audio::WAVEFORMATEX recordedFormat{};
    std::vector<BYTE> recording;
    if (!ReadWave(working_, &recordedFormat, &recording))
        return IDS_UNSUPPORTED_AUDIO;
    if (!hadSound || mode == RecordMode::Replace)
        return Load(working_) ? 0u : UINT{IDS_UNSUPPORTED_AUDIO};
    UINT message = 0;
    long long inserted = -1;
    switch (mode) {
    case RecordMode::Append:
        if (!AppendRecording(&sound, loadedFormat.wBitsPerSample, recording, recordedFormat.wBitsPerSample))
            message = IDS_CANNOT_APPEND;
        break;
    case RecordMode::Insert: {
        const DWORD offset = InsertOffset(markers.used ? markers.start * step : 0, sound.size());
        if (!InsertRecording(&sound, recording, offset))
            message = IDS_USE_APPEND_AT_END;
        else
            inserted = offset;
        break;
    }
    default:
        MixRecording(&sound, loadedFormat.wBitsPerSample, recording, recordedFormat.wBitsPerSample,
                     MixRegion(markers.used, markers.start * step, markers.end * step, sound.size(), recording.size()),
                     mode == RecordMode::Mix);
        break;
    }
    // A recording that could not join keeps the sound that was there: the recording went into
    // the working file, and writing the loaded sound back is what keeps it from being lost.
    format_ = loadedFormat;
    if (!WriteWorking(sound))
        return IDS_CANNOT_INSERT;
    // The marker stays on the inserted part, in steps of the longer sound.
    if (inserted >= 0 && startStep && Step() > 0)
        *startStep = static_cast<int>(inserted / Step());
    return message;
}

bool AudioEditSession::SavePart(const std::string& target, long long start, long long end, bool remove)
{
    if (!loaded_)
        return false;
    const std::vector<BYTE> part =
        TakePart(samples_, SavedPart(start, end, static_cast<DWORD>(samples_.size())), remove);
    return WriteWave(target, format_, part);
}

UINT AudioEditSession::KeepMarked(int startStep, int endStep)
{
    const UINT message = CheckKeepMarked(startStep, endStep, Step(), static_cast<DWORD>(samples_.size()));
    if (message != 0)
        return message;
    const DWORD step = Step();
    if (!SavePart(working_, static_cast<long long>(startStep) * step, static_cast<long long>(endStep) * step, false))
        return IDS_CANNOT_INSERT;
    return Load(working_) ? 0u : UINT{IDS_UNSUPPORTED_AUDIO};
}

UINT AudioEditSession::RemoveMarked(int startStep, int endStep)
{
    const UINT message = CheckRemoveMarked(startStep, endStep, Step(), static_cast<DWORD>(samples_.size()));
    if (message != 0)
        return message;
    const DWORD step = Step();
    if (!SavePart(working_, static_cast<long long>(startStep) * step, static_cast<long long>(endStep) * step, true))
        return IDS_CANNOT_INSERT;
    return Load(working_) ? 0u : UINT{IDS_UNSUPPORTED_AUDIO};
}

std::string AudioEditSession::CompanionPicturePath() const
{
    return pictureFolder_ + "/" + pictureName_;
}

std::string AudioEditSession::WriteCompanion(bool fourBit)
{
    if (!loaded_ || folder_.empty() || pictureName_.empty())
        return std::string();
    const std::string companion = CompanionPath(pictureFolder_, pictureName_);
    const std::string whole = folder_ + "/companion.wav";
    if (!WriteWave(whole, format_, samples_))
        return std::string();
    if (fourBit && format_.wBitsPerSample == 16)
        return audio::ConvertWavToImaAdpcm(whole, companion) == audio::kConvertOk ? companion : std::string();
    std::string bytes;
    if (files::ReadWholeFile(whole, &bytes) != ERROR_SUCCESS ||
        files::AtomicWriteFile(companion, bytes) != ERROR_SUCCESS)
        return std::string();
    return companion;
}

bool AudioEditSession::CanEmbed() const
{
    return !pictureName_.empty() && GetFolderModelPlugIns().CanEmbedAudio(CompanionPicturePath());
}

UINT AudioEditSession::EmbedCompanion(const std::string& companion, int (*progress)(void*, int, int), void* context)
{
    const int result =
        GetFolderModelPlugIns().EmbedAudio(CompanionPicturePath(), companion.c_str(), progress, context);
    if (result == 0) {
        unlink(companion.c_str());
        return 0;
    }
    const bool carriesNone = result == -3 || result == -5 || result == -9;
    return carriesNone ? 0u : UINT{IDS_EMBEDDING_FAILED};
}

} // namespace audioedit

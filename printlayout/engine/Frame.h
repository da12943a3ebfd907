#pragma once
// A picture tool's pictures: `CImageSignature` names one picture (file, page, rotation in
// quarter turns, shrink-to-fit) and who asked for it; `CFrame` holds a tool's picture, its mask
// and the name of its decorative frame, and reads and writes them as XML values.
//
// Values, used on the user-interface thread; the image factory copies signatures it keeps.

#include <cstdint>
#include <functional>
#include <string>

class CXMLTreeNode;
class QImage;

// Who asked for a picture: two numbers the asker chooses (the composer's views use the first
// to tell requests apart); the signature owns nothing through them.
struct ImageRequestor {
    std::intptr_t id = 0;
    std::intptr_t data = 0;
    bool operator==(const ImageRequestor&) const = default;
};

enum SignatureType : int { SIG_NONE = 0, SIG_FILE = 1 };

// The part of a turned picture a tool shows, as fractions of its width and height; the whole
// picture by default.
struct CropFractions {
    double left = 0, top = 0, width = 1, height = 1;
    bool operator==(const CropFractions&) const = default;
    bool IsWhole() const { return *this == CropFractions{}; }
};

class CImageSignature {
public:
    const std::string& GetFile() const { return file_; }
    void SetFile(std::string file) { file_ = std::move(file); }
    int GetPage() const { return page_; }
    void SetPage(int page) { page_ = page < 0 ? 0 : page; }
    // Degrees, kept as 0, 90, 180 or 270 (other values are turned to the quarter below).
    int GetRotateValue() const { return rotate_; }
    void SetRotateValue(int degrees);
    int GetShrink() const { return shrink_; }
    void SetShrink(int shrink) { shrink_ = shrink ? 1 : 0; }
    ImageRequestor GetRequestor() const { return requestor_; }
    void SetRequestor(std::intptr_t id, std::intptr_t data) { requestor_ = {id, data}; }
    int GetGeneratorFlag() const { return generated_; }
    void SetGeneratorFlag(int generated) { generated_ = generated; }
    void SetGenerator(int generated) { generated_ = generated; }
    int GetSigType() const { return file_.empty() ? SIG_NONE : SIG_FILE; }
    // What the picture's file held when it was given to the tool: the chosen page's size in
    // pixels, its bits per pixel and the file's page count (0 while unknown).
    int GetActualWidth() const { return actualWidth_; }
    int GetActualHeight() const { return actualHeight_; }
    void SetActualImageSize(int width, int height)
    {
        actualWidth_ = width;
        actualHeight_ = height;
    }
    int GetBPP() const { return bpp_; }
    void SetBPP(int bpp) { bpp_ = bpp; }
    int GetPages() const { return pages_; }
    void SetPages(int pages) { pages_ = pages; }
    // The image editor's cut of the turned picture. Fractions are kept inside the picture, at
    // least 1/1000 of it wide and high; a cut of the whole picture is no cut.
    bool HasCrop() const { return !crop_.IsWhole(); }
    const CropFractions& GetCrop() const { return crop_; }
    void SetCrop(const CropFractions& crop);
    // Forgets the picture (file, page and cut), keeping the other settings.
    void RemoveImage();
    void Copy(const CImageSignature& other) { *this = other; }

    // Same picture: file, page, rotation and cut (the requestor does not count).
    bool SamePicture(const CImageSignature& other) const;

    // Writes the values under prefix ("Image", "Mask") into element; false when a node could
    // not be made. Reading takes what is there and keeps the rest.
    bool WriteXML(CXMLTreeNode& element, const char* prefix) const;
    void ReadXML(const CXMLTreeNode& element, const char* prefix);

private:
    std::string file_;
    int page_ = 0;
    int rotate_ = 0;
    int shrink_ = 1;
    int generated_ = 0;
    int actualWidth_ = 0;
    int actualHeight_ = 0;
    int bpp_ = 0;
    int pages_ = 0;
    CropFractions crop_;
    ImageRequestor requestor_;
};

// What a decorative frame is: its name and the mask picture that cuts the tool's picture.
struct FrameInfo {
    std::string name;
    std::string maskFile;
};

class CFrame {
public:
    // The frame library's chooser: given the frame and the tool's size in pixels it sets the
    // chosen frame and answers 1, or answers anything else when the user cancels. Without one
    // (no frame library installed) choosing cancels.
    using Chooser = std::function<int(CFrame& frame, int width, int height)>;
    static void SetChooser(Chooser chooser);
    int ChooseFrame(int width, int height);
    FrameInfo GetFrameInfo() const { return {frameName_, mask_.GetFile()}; }
    // Takes the frame of info (an empty name removes the frame); width and height are the
    // tool's pixels, -1 when the frame is removed.
    void Load(const FrameInfo& info, int width, int height);

    CImageSignature& GetSignature() { return signature_; }
    CImageSignature& GetMaskSignature() { return mask_; }
    const CImageSignature& GetSignature() const { return signature_; }
    const CImageSignature& GetMaskSignature() const { return mask_; }
    const std::string& GetFrameName() const { return frameName_; }
    // The decorative frame by name ("" for none).
    void SetFrameName(std::string name) { frameName_ = std::move(name); }

    bool WriteXML(CXMLTreeNode& element) const;
    // Reads the frame's values from a tool element, keeping those it does not hold.
    void ReadXML(const CXMLTreeNode& element);

private:
    CImageSignature signature_;
    CImageSignature mask_;
    std::string frameName_;
};

// How a picture tool asks its host for its pictures (CPlugIn::Query). The host answers from what
// it has: the composer from its image factory's cache (requesting what is missing, so a picture
// may come on a later drawing), a project decoder by decoding at once. An out picture left null
// means none yet; the asker owns what it is given.
enum PictureQueryCode : int {
    // data: CachedImageQuery.
    QUERY_CACHED_IMAGE = 21,
    // data: CachedFramesQuery.
    QUERY_CACHED_FRAMES = 22,
};

struct CachedImageQuery {
    int reserved = 0;
    CImageSignature* signature = nullptr;
    QImage* out = nullptr;
};

// A picture (first, into out1) and its mask (second, into out2), both given only when both can
// be had; a first signature alone gives out1 only. out3 takes a metafile's drawing.
struct CachedFramesQuery {
    int reserved = 0;
    CImageSignature* first = nullptr;
    CImageSignature* second = nullptr;
    QImage* out1 = nullptr;
    QImage* out2 = nullptr;
    QImage* out3 = nullptr;
};

#pragma once
// The print-layout program as the generators see it, for tests: a document of its own, the
// commands it was sent in order (with the page announcements) and answers set per code. It
// hands over pictures by file name and gives a page the printer's margins.

#include "printlayout/engine/Frame.h"
#include "printlayout/engine/LayoutDoc.h"
#include "printlayout/engine/Page.h"
#include "printlayout/generators/common/GeneratorHost.h"

#include <array>
#include <map>
#include <string>
#include <vector>

class HarnessGeneratorHost : public GeneratorHost {
public:
    int Command(int code, void* data) override
    {
        commands.push_back(code);
        switch (code) {
        case GC_GET_DOCUMENT:
            if (giveDocument)
                *static_cast<CLayoutDoc**>(data) = &document;
            break;
        case GC_PAGE_ADDED: {
            const int* added = static_cast<const int*>(data);
            pagesAdded.push_back({added[0], added[1], added[2]});
            break;
        }
        case GC_WARNING_CONTINUE:
            *static_cast<int*>(data) = continueAfterWarning;
            break;
        case GC_GET_IMAGES:
            Append(data, pictures);
            break;
        case GC_ADD_IMAGES:
            Append(data, morePictures);
            break;
        case GC_APPLY_PRINTER_MARGINS:
            static_cast<CPage*>(data)->SetMargins(printerMargins);
            break;
        default:
            break;
        }
        const auto answer = answers.find(code);
        return answer != answers.end() ? answer->second : 1;
    }

    int Count(int code) const
    {
        int n = 0;
        for (int c : commands)
            n += c == code;
        return n;
    }

    static void Append(void* data, const std::vector<std::string>& files)
    {
        auto* images = static_cast<std::vector<CImageSignature>*>(data);
        for (const std::string& file : files) {
            CImageSignature image;
            image.SetFile(file);
            images->push_back(image);
        }
    }

    CLayoutDoc document;
    // The pictures GC_GET_IMAGES and GC_ADD_IMAGES hand over.
    std::vector<std::string> pictures;
    std::vector<std::string> morePictures;
    // A quarter inch on every side.
    CMarginDim printerMargins{0.25, 0.25, 0.25, 0.25, 1};
    bool giveDocument = true;
    int continueAfterWarning = 1;
    // The answer to a code; 1 for the others.
    std::map<int, int> answers;
    std::vector<int> commands;
    std::vector<std::array<int, 3>> pagesAdded;
};

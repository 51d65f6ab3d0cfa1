#include "platform/ui/FormKit.h"

#include "platform/Paths.h"
#include "platform/Profile.h"

namespace {

constexpr int kMaxFormSize = 10000;

bool SizeOk(int v) {
    return v > 0 && v <= kMaxFormSize;
}

} // namespace

std::string FormsFile() {
    return FormsFile(ExeDir());
}

std::string FormsFile(const std::string& folder) {
    std::string path = folder;
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path + "Forms." + "gin";
}

void RestorePlacement(TForm* form, const std::string& section, Placement what) {
    const std::string file = FormsFile();
    const int top = GetPrivateProfileInt(section, "FormTop", 0, file);
    const int left = GetPrivateProfileInt(section, "FormLeft", 0, file);
    int width = form->Width();
    int height = form->Height();
    if (what == Placement::PositionAndSize) {
        const int w = GetPrivateProfileInt(section, "FormWidth", width, file);
        const int h = GetPrivateProfileInt(section, "FormHeight", height, file);
        width = SizeOk(w) ? w : width;
        height = SizeOk(h) ? h : height;
    }
    form->SetBounds(left, top, width, height);
}

bool SavePlacement(const TForm* form, const std::string& section, Placement what) {
    if (form->WindowState() != wsNormal)
        return true;
    const std::string file = FormsFile();
    bool ok = WritePrivateProfileString(section, "FormTop", std::to_string(form->Top()), file);
    ok = WritePrivateProfileString(section, "FormLeft", std::to_string(form->Left()), file) && ok;
    if (what == Placement::PositionAndSize) {
        ok = WritePrivateProfileString(section, "FormWidth", std::to_string(form->Width()), file) &&
             ok;
        ok = WritePrivateProfileString(section, "FormHeight", std::to_string(form->Height()),
                                       file) &&
             ok;
    }
    return ok;
}

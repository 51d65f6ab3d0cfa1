/*
 * Reads and writes a window's saved place in "Forms.gin" beside the executable. RestorePlacement
 * clamps the stored top and left to ±20000 and, for PositionAndSize, takes a stored width or
 * height only when it is within 1..10000. An MDI child is placed as read; any other window goes
 * through Screen->PlaceWindow so it lands within reach. SavePlacement writes nothing for a
 * minimised or maximised window, tries every write and answers false if any failed.
 */
#include "platform/ui/FormKit.h"

#include "platform/Paths.h"
#include "platform/Profile.h"

#include <algorithm>

namespace {

constexpr int kMaxFormSize = 10000;
// A position further out than this is no place a window was ever saved at.
constexpr int kMaxPosition = 20000;

bool SizeOk(int v) {
    return v > 0 && v <= kMaxFormSize;
}

} // namespace

std::string FormsFile() {
    return FormsFile(ExeDir());
}

std::string FormsFile(const std::string& folder) {
    std::string path = folder;
    // An empty folder yields the bare file name, which resolves against the working directory;
    // "dir" and "dir/" give the same path.
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path + "Forms." + "gin";
}

void RestorePlacement(TForm* form, const std::string& section, Placement what) {
    const std::string file = FormsFile();
    const int top =
        std::clamp(GetPrivateProfileInt(section, "FormTop", 0, file), -kMaxPosition, kMaxPosition);
    const int left =
        std::clamp(GetPrivateProfileInt(section, "FormLeft", 0, file), -kMaxPosition, kMaxPosition);
    int width = form->Width();
    int height = form->Height();
    if (what == Placement::PositionAndSize) {
        const int w = GetPrivateProfileInt(section, "FormWidth", width, file);
        const int h = GetPrivateProfileInt(section, "FormHeight", height, file);
        width = SizeOk(w) ? w : width;
        height = SizeOk(h) ? h : height;
    }
    // A child lives in the main window's client area, which scrolls to it;
    // a window of its own must come up where the user can reach it.
    if (form->FormStyle() == fsMDIChild) {
        form->SetBounds(left, top, width, height);
        return;
    }
    const TRect place = Screen->PlaceWindow(left, top, width, height);
    form->SetBounds(place.left, place.top, place.Width(), place.Height());
}

bool SavePlacement(const TForm* form, const std::string& section, Placement what) {
    if (form->WindowState() != wsNormal)
        return true;
    const std::string file = FormsFile();
    bool ok = WritePrivateProfileString(section, "FormTop", std::to_string(form->Top()), file);
    // Each write comes first in its && so it still runs after an earlier one failed; ok ends false
    // if any write failed.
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

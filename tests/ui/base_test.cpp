/*
 * Checks the form base through a small dialog that names itself, adds one visual control and calls
 * Loaded: exact class names, numbered suffixes for repeated window names, and scripted modal
 * results and error boxes.
 */
#include "tests/ui/UiTestSupport.h"

#include <QWidget>

#include <stdexcept>

namespace {

class TSmallDialog : public TForm {
public:
    explicit TSmallDialog(TComponent* owner) : TForm(owner) {
        SetName("ASmall");
        Ok = new TControl(this, new QWidget);
        Loaded();
    }
    TControl* Ok;
};

TEST(UiBase, ClassNamesAreExact) {
    TSmallDialog d(nullptr);
    EXPECT_EQ(d.ClassName(), "TSmallDialog");
    EXPECT_EQ(d.Ok->ClassName(), "TControl");
    EXPECT_TRUE(IsVisualControl(d.Ok));
    TComponent plain(nullptr);
    EXPECT_FALSE(IsVisualControl(&plain));
}

TEST(UiBase, SecondWindowGetsSuffix) {
    TSmallDialog a(nullptr);
    TSmallDialog b(nullptr);
    TSmallDialog c(nullptr);
    EXPECT_EQ(a.Name(), "ASmall");
    EXPECT_EQ(b.Name(), "ASmall_1");
    EXPECT_EQ(c.Name(), "ASmall_2");
}

TEST(UiBase, ScriptedModalAndErrorBox) {
    GTestSeam seam;
    TSmallDialog d(nullptr);
    seam.Modal([](TForm& f) { f.SetModalResult(5); });
    EXPECT_EQ(d.ShowModal(), 5);
    seam.Box(IDOK, "boom");
    // The handler throws inside Dispatch; Done passes only once the scripted box with the
    // exception's text has been used.
    Dispatch(&d, [] { throw std::runtime_error("boom"); });
    EXPECT_TRUE(seam.Done());
}

} // namespace

// A window against its section of the shipped "Language.gls": the section
// exists, every entry names a control of the window (or one of the texts the
// window asks for by key), and the translated window shows the entry's
// texts: captions, list view columns, grid headers, page captions, radio
// group captions and items, drop-down list items, and menu items.
#pragma once

#include "core/services/Language.h"
#include "platform/Strings.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Grids.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/UI.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

inline void ExpectTranslatedAsShipped(TForm* form, const std::string& section,
                                      const std::set<std::string>& texts = {}) {
    SCOPED_TRACE(section);
    ASSERT_NE(Language, nullptr);
    TStringList lines;
    ASSERT_GT(Language->ReadSection(section, &lines), 0);
    std::string name, value;
    for (const std::string& line : lines) {
        if (line.empty())
            continue;
        ASSERT_TRUE(TLanguage::SplitNameValue(line, name, value)) << line;
        if (name == "Caption") {
            EXPECT_EQ(form->Caption(), value);
            continue;
        }
        if (texts.count(name))
            continue;
        TComponent* c = form->FindComponent(name);
        ASSERT_NE(c, nullptr) << line;
        const std::vector<std::string> items = SplitCommaText(value);
        if (auto* list = dynamic_cast<TListView*>(c)) {
            ASSERT_EQ(list->Columns()->Count(), static_cast<int>(items.size())) << line;
            for (int i = 0; i < list->Columns()->Count(); ++i)
                EXPECT_EQ(list->Columns()->Items(i)->Caption(), items[static_cast<size_t>(i)]);
        } else if (auto* grid = dynamic_cast<TStringGrid*>(c)) {
            EXPECT_EQ(grid->RowItems(0), items) << line;
        } else if (auto* pages = dynamic_cast<TPageControl*>(c)) {
            ASSERT_EQ(pages->PageCount(), static_cast<int>(items.size())) << line;
            for (int i = 0; i < pages->PageCount(); ++i)
                EXPECT_EQ(pages->Pages(i)->Caption(), items[static_cast<size_t>(i)]);
        } else if (auto* radio = dynamic_cast<TRadioGroup*>(c)) {
            ASSERT_EQ(radio->Items()->Count() + 1, static_cast<int>(items.size())) << line;
            EXPECT_EQ(radio->Caption(), items[0]);
            for (int i = 0; i < radio->Items()->Count(); ++i)
                EXPECT_EQ(radio->Items()->Strings(i), items[static_cast<size_t>(i) + 1]);
        } else if (auto* box = dynamic_cast<TComboBox*>(c)) {
            ASSERT_EQ(box->Items()->Count(), static_cast<int>(items.size())) << line;
            for (int i = 0; i < box->Items()->Count(); ++i)
                EXPECT_EQ(box->Items()->Strings(i), items[static_cast<size_t>(i)]);
        } else if (auto* item = dynamic_cast<TMenuItem*>(c)) {
            EXPECT_EQ(item->Caption(), value) << line;
        } else {
            ASSERT_NE(c->AsControl(), nullptr) << line;
            EXPECT_EQ(c->AsControl()->Caption(), value) << line;
        }
    }
}

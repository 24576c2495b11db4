#pragma once

#include <string>
#include <vector>

#include "app/core/diary/DiagnosisQuery.h"
#include "app/core/model/AppData.h"
#include "framework/core/data/HKeyValueData.h"
#include "framework/core/data/HString.h"
#include "platform/engine/Log.h"

namespace vesko::reducer_products {

// The member in the user's language ("NAME_KO"), else its English form ("NAME_EN").
std::string LanguageMember(const HKeyValueDataNode& a_row, const std::string& a_strPrefix);

// The product rows a medicine screen offers for a fever-reducer kind (1 to 3), from the "MAIN" data set's
// "REDUCER_A<kind>_LIST": "NAME MD UN" with ID, NAME, MAX, MD and GUIDE, then the typed-entry row (MANUAL).
// The picker kind gives the item type, so that each screen's own picker takes the rows.
template <class Item>
std::vector<Item> Items(int a_nKind, const std::string& a_strManualText, const std::string& a_strOwner) {
    const std::string name = "REDUCER_A" + std::to_string(a_nKind) + "_LIST";
    HKeyValueDataNode* list = AppData::current().Data["MAIN"].FindChild(name);
    if (!list) engine::Log::Info(a_strOwner + ": no product list " + name);
    std::vector<Item> items;
    const int count = list ? list->Count() : 0;
    for (int i = 0; i < count; ++i) {
        const HKeyValueDataNode::Ptr row = (*list)[i];
        if (!row) continue;
        const std::string product = LanguageMember(*row, "NAME_");
        const std::string md = DiagnosisQuery::Member(*row, "MD");
        const std::string label = product + " " + md + DiagnosisQuery::Member(*row, "UN");
        Item item(i, label);
        item.SetString("ID", DiagnosisQuery::Member(*row, "ID"));
        item.SetString("NAME", product);
        item.SetInt("MAX", HString::ToAtoi(DiagnosisQuery::Member(*row, "MAX"), 0));
        item.SetString("MD", md);
        item.SetString("GUIDE", label + "\n" + LanguageMember(*row, "GUIDE_"));
        items.push_back(std::move(item));
    }
    items.emplace_back(count, a_strManualText);
    items.back().SetBool("MANUAL", true);
    return items;
}

}  // namespace vesko::reducer_products

#pragma once

#include <string>

#include "features/fever/MedicineDoseCheck.h"
#include "framework/core/data/DateTime.h"
#include "framework/core/data/HKeyValueData.h"
#include "framework/core/data/HKeyValueDataNode.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Task.h"

namespace vesko {

class AppData;
class AppDataCache;

// The reducer-dose questions as both medicine screens put them to the parent: the entry built from the
// selected child, each question worded, then asked one by one in the warning alert.
namespace DoseQuestions {

// The entry of a dose for the cache's selected child: its age band, stored weight and age in days; a_edited
// is the record being edited, none for a new entry.
MedicineDoseCheck::Entry ForSelectedChild(AppDataCache& a_cache, int a_nKind, float a_fMl,
                                          const DateTime& a_doseTime, const HKeyValueDataNode::Ptr& a_edited);
// The daily maxima: "REDUCER_A_LIST" of the "MAIN" data set, empty when it is missing.
HKeyValueData MaxRows(AppData& a_model);
// The question's text, its remaining allowance written in for "[n]".
std::string Wording(const MedicineDoseCheck::Question& a_question);
// Asks every question of the entry in turn; true only when each was answered yes while a_owner lived.
engine::Task<bool> AskAllAsync(MedicineDoseCheck::Entry a_entry, engine::Ref<engine::Component> a_owner);

}  // namespace DoseQuestions

}  // namespace vesko

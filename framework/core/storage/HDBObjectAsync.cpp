// The worker forms of the statements and tables, kept apart so that the blocking forms build without the
// dispatcher.
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/core/dispatch/HProcManager.h"
#include "framework/core/storage/HDBObject.h"

namespace vesko {

namespace {

// Runs the work on a worker and answers its result, or a_failure when the work fails. The result lives in
// shared state, so that a worker finishing after its awaiter is gone writes into nothing that died.
template <class T, class Work>
engine::Task<T> OnWorker(T a_failure, Work a_work, std::string a_strTag) {
    // The shared slot starts out holding a_failure and is overwritten only once work() has
    // returned, so work that ends in an exception leaves the failure value in place. Callers spell
    // T out, because a bare std::nullopt would otherwise deduce its own type rather than the
    // optional.
    auto result = std::make_shared<T>(std::move(a_failure));
    // g++ 12 may destroy temporaries of a co_await expression twice: the awaitable is built beforehand.
    auto run = HProcManager::RunAsync([result, work = std::move(a_work)]() mutable { *result = work(); }, 0,
                                      0, std::move(a_strTag));
    // The slot has no lock of its own. What keeps the read below from meeting the worker's write
    // is this order: await first, then take the result.
    co_await run;
    co_return std::move(*result);
}

// A list read on a worker: a_read (the plain or the keyword read) with its filter; none when the work fails.
template <class Read, class Db>
engine::Task<std::optional<HDBObject::ListData>> ListOnWorker(Read a_read, Db a_db, std::string a_strFilter,
                                                              bool a_bSortDesc, std::string a_strListName,
                                                              std::string a_strTableName,
                                                              std::string a_strFuncTag) {
    // This is a plain function, not a coroutine: its parameters are moved into the closure before
    // it returns, so nothing refers back to its own frame. The read comes in as a function pointer
    // because GetList and SearchList are private, and a free function could not name them.
    return OnWorker<std::optional<HDBObject::ListData>>(
        std::nullopt,
        [a_read, db = std::move(a_db), filter = std::move(a_strFilter), a_bSortDesc,
         listName = std::move(a_strListName), tableName = std::move(a_strTableName)] {
            // The filter means what a_read makes of it: where text for GetList, a keyword for
            // SearchList. Both must keep the same parameter order for this one call to serve them.
            return a_read(db, filter, a_bSortDesc, listName, tableName);
        },
        std::move(a_strFuncTag));
}

}  // namespace

// The object is used only to read m_dbItem before the await. The closure then owns that handle, so
// an Init that replaces m_dbItem meanwhile does not redirect work already under way.
engine::Task<bool> HDBObject::InsertQueryAsync(HKeyValueData a_param, std::string a_strTableName,
                                               bool a_bUpdateOnDup, bool a_bEscapeString) {
    auto work = OnWorker<bool>(
        false,
        [db = m_dbItem, a_param, a_strTableName, a_bUpdateOnDup, a_bEscapeString] {
            // Insert wants a modifiable node, which the tree conversion supplies on the worker.
            // The temporary pointer lives to the end of the full expression, so the node outlasts
            // the call.
            return Insert(db, *a_param.ToKeyValueDataNode(), a_strTableName, a_bUpdateOnDup, a_bEscapeString);
        },
        "none");
    co_return co_await work;
}

engine::Task<bool> HDBObject::InsertMultiRowsQueryAsync(HKeyValueDataNode::Ptr a_param,
                                                        std::string a_strTableName, bool a_bUpdateOnDup,
                                                        bool a_bEscapeString) {
    // A null tree is answered here, before a worker is engaged, since the closure below
    // dereferences the pointer unchecked.
    if (!a_param) co_return false;
    auto work = OnWorker<bool>(
        false,
        [db = m_dbItem, a_param, a_strTableName, a_bUpdateOnDup, a_bEscapeString] {
            // The closure holds the Ptr and passes the tree by non-const reference, so the caller
            // should leave the rows alone until the task has answered.
            return InsertMultiRows(db, *a_param, a_strTableName, a_bUpdateOnDup, a_bEscapeString);
        },
        "none");
    co_return co_await work;
}

engine::Task<bool> HDBObject::UpdateQueryAsync(HKeyValueData a_param, std::string a_strWhere,
                                               std::string a_strTableName, bool a_bEscapeString,
                                               std::string a_strFuncTag) {
    auto work = OnWorker<bool>(
        false,
        [db = m_dbItem, a_param, a_strWhere, a_strTableName, a_bEscapeString] {
            // The empty braces mean no bound values, so the where text must be complete in itself,
            // without "?". It carries its own keyword, as in "where DataNo=5", whereas the delete
            // form takes just "DataNo=5".
            return Update(db, *a_param.ToKeyValueDataNode(), a_strWhere, {}, a_strTableName, a_bEscapeString);
        },
        std::move(a_strFuncTag));
    co_return co_await work;
}

engine::Task<bool> HDBObject::DeleteQueryAsync(std::string a_strWhere, std::string a_strTableName,
                                               std::string a_strFuncTag) {
    auto work = OnWorker<bool>(
        false,
        [db = m_dbItem, a_strWhere, a_strTableName] { return Delete(db, a_strWhere, {}, a_strTableName); },
        std::move(a_strFuncTag));
    co_return co_await work;
}

engine::Task<std::optional<HKeyValueData>> HDBObject::SelectQueryAsync(std::string a_strSelect,
                                                                       std::string a_strWhere,
                                                                       std::string a_strFrom,
                                                                       std::string a_strFuncTag) {
    auto work = OnWorker<std::optional<HKeyValueData>>(
        std::nullopt,
        [db = m_dbItem, a_strSelect, a_strWhere, a_strFrom] {
            // The empty last argument names no primary-key column, which is what gives rows
            // numbered keys and keeps rows with equal values from merging.
            return Select(db, a_strSelect, a_strWhere, {}, a_strFrom, "");
        },
        std::move(a_strFuncTag));
    co_return co_await work;
}

// The other overload and UpdateListDataAsync both end here, so a change to how items are written
// on a worker reaches all three.
engine::Task<bool> HDBObject::AddListDataAsync(ListDataItem a_dataItem, std::string a_strTableName,
                                               std::string a_strFuncTag) {
    auto work = OnWorker<bool>(
        false,
        [db = m_dbItem, item = std::move(a_dataItem), a_strTableName] {
            return AddList(db, item, a_strTableName);
        },
        std::move(a_strFuncTag));
    co_return co_await work;
}

engine::Task<bool> HDBObject::AddListDataAsync(HKeyValueData a_data, std::string a_strListName,
                                               std::string a_strTableName, int32_t a_nDataNo,
                                               std::string a_strSortOrder, std::string a_strRegDt,
                                               std::string a_strFuncTag) {
    // The time is taken before the work is handed to a worker, so a wait in the queue does not
    // shift RegDt.
    const DateTime regDt = a_strRegDt.empty() ? HTime::Now() : HValue(a_strRegDt).ValueDateTime();
    ListDataItem item(a_nDataNo, std::move(a_strListName), std::move(a_strSortOrder), regDt,
                      a_data.ToKeyValueDataNode());
    // The ListDataItem argument picks the item overload, so this is not a recursive call.
    auto add = AddListDataAsync(std::move(item), std::move(a_strTableName), std::move(a_strFuncTag));
    co_return co_await add;
}

engine::Task<bool> HDBObject::UpdateListDataAsync(ListDataItem a_dataItem, std::string a_strTableName,
                                                  std::string a_strFuncTag) {
    // Whatever RegDt the caller set is overwritten, but in this by-value copy only; the caller's
    // own item keeps its old time.
    a_dataItem.RegDt = HTime::Now();
    auto add = AddListDataAsync(std::move(a_dataItem), std::move(a_strTableName), std::move(a_strFuncTag));
    co_return co_await add;
}

engine::Task<bool> HDBObject::DeleteListDataAsync(int32_t a_nDataNoFrom, int32_t a_nDataNoTo,
                                                  std::string a_strListName, std::string a_strTableName) {
    // Bounds 3 and 7 give "DataNo>=3 and DataNo<=7 and Category='...'", with the name in its
    // stored form because that is what the column holds. A lower bound above the upper one matches
    // no row.
    auto del = DeleteQueryAsync("DataNo>=" + HString::ToItoa(a_nDataNoFrom) +
                                    " and DataNo<=" + HString::ToItoa(a_nDataNoTo) + " and Category='" +
                                    StoredListName(a_strListName) + "'",
                                std::move(a_strTableName), "none");
    co_return co_await del;
}

engine::Task<bool> HDBObject::ClearListDataAsync(std::string a_strListName, std::string a_strTableName) {
    // Without a DataNo range the condition takes in the whole list, while rows of other lists in
    // the same table stay.
    auto del = DeleteQueryAsync("Category='" + StoredListName(a_strListName) + "'", std::move(a_strTableName),
                                "none");
    co_return co_await del;
}

engine::Task<std::optional<HDBObject::ListData>> HDBObject::GetListDataAsync(std::string a_strWhere,
                                                                             bool a_bSortDesc,
                                                                             std::string a_strListName,
                                                                             std::string a_strTableName,
                                                                             std::string a_strFuncTag) {
    auto work = ListOnWorker(&GetList, m_dbItem, std::move(a_strWhere), a_bSortDesc, std::move(a_strListName),
                             std::move(a_strTableName), std::move(a_strFuncTag));
    co_return co_await work;
}

engine::Task<std::optional<HDBObject::ListData>> HDBObject::SearchListDataAsync(std::string a_strKeyward,
                                                                                bool a_bSortDesc,
                                                                                std::string a_strListName,
                                                                                std::string a_strTableName,
                                                                                std::string a_strFuncTag) {
    // The keyword travels as plain text in the filter slot; SearchList builds the condition from
    // it on the worker.
    auto work = ListOnWorker(&SearchList, m_dbItem, std::move(a_strKeyward), a_bSortDesc,
                             std::move(a_strListName), std::move(a_strTableName), std::move(a_strFuncTag));
    co_return co_await work;
}

engine::Task<std::string> HDBObject::GetStringAsync(std::string a_strKey, std::string a_strDefaultValue) {
    // The default is copied twice, not moved: it serves both as the failure value and inside the
    // closure, and the order in which the arguments are evaluated is not fixed.
    auto work = OnWorker<std::string>(
        a_strDefaultValue,
        [db = m_dbItem, a_strKey, a_strDefaultValue] { return GetKeyValue(db, a_strKey, a_strDefaultValue); },
        "none");
    co_return co_await work;
}

// Nothing here orders this write against other tasks on the same key, so await it before starting
// a read that must see the new value.
engine::Task<bool> HDBObject::SetStringAync(std::string a_strKey, std::string a_strValue) {
    auto work = OnWorker<bool>(
        false, [db = m_dbItem, a_strKey, a_strValue] { return SetKeyValue(db, a_strKey, a_strValue); },
        "none");
    co_return co_await work;
}

engine::Task<int32_t> HDBObject::GetIntAsync(std::string a_strKey, int32_t a_nDefaultValue) {
    auto work = OnWorker<int32_t>(
        a_nDefaultValue,
        [db = m_dbItem, a_strKey, a_nDefaultValue] {
            // The default makes a round trip as text: 7 goes in as "7" and is parsed back to 7.
            // ToAtoi itself is given 0, so a_nDefaultValue reaches the caller through that text or
            // as the failure value above.
            return HString::ToAtoi(GetKeyValue(db, a_strKey, HString::ToItoa(a_nDefaultValue)), 0);
        },
        "none");
    co_return co_await work;
}

engine::Task<bool> HDBObject::SetIntAsync(std::string a_strKey, int32_t a_nValue) {
    auto work = OnWorker<bool>(
        false,
        [db = m_dbItem, a_strKey, a_nValue] { return SetKeyValue(db, a_strKey, HString::ToItoa(a_nValue)); },
        "none");
    co_return co_await work;
}

}  // namespace vesko

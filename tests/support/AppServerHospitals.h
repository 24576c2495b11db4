#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "tests/support/AppServer.h"

namespace vesko::test {

// The server side of the facility query "GetHospitalMapWithPosCorona19_V2" over a set of fixture rows
// (member texts by name): rows with every key of "flags01" and "flags02" set as asked ("Tel" asks for flagTel
// at least that number, every other key for "flag" + key equal to the value), or those named in "hpids";
// sorted by "distance" from the request's position or by "dutyName"; 50 a page. Page -1 with "distance"
// (kilometres) answers every row within it that has any of the "flags" keys set. A failure count makes the
// next requests answer rc 0. Register it with Install; the AppServer journals each request.
class HospitalFake {
public:
    using Row = AppServer::Row;
    static constexpr int kPageRows = 50;

    void SetRows(std::vector<Row> a_rows);
    // The next n requests answer rc 0.
    void FailNext(int a_n) { m_nFailures = a_n; }
    void Install(AppServer& a_server);
    ScriptedReply Serve(const ApiCall& a_call);

    // n rows "H0000" .. with names "병원 0000" .., spread north of the default position by 100 m steps,
    // the flags of tab 0 (flagTel 3, flagDep Y) and of tab 1 (flagRel Y) set.
    static std::vector<Row> NumberedRows(int a_n);

private:
    std::mutex m_lock;
    std::vector<Row> m_rows;
    std::atomic<int> m_nFailures{0};
};

}  // namespace vesko::test

namespace vesko::test {

// The server side of "GetRespHospitalMapWithPos_V2" over fixture rows (member texts by name): every row,
// sorted by "distance" from the request's position or by "name", 50 a page; page -1 answers every row within
// "distance" kilometres. A failure count makes the next requests answer rc 0. Register it with Install.
class RespHospitalFake {
public:
    using Row = AppServer::Row;
    static constexpr int kPageRows = 50;
    static constexpr const char* kFunction = "GetRespHospitalMapWithPos_V2";

    void SetRows(std::vector<Row> a_rows);
    void FailNext(int a_n) { m_nFailures = a_n; }
    void Install(AppServer& a_server);
    ScriptedReply Serve(const ApiCall& a_call);

    // n clinics "R0000" .. named "호흡기 클리닉 0000" .., spread north of the default position by steps of
    // about a_nStepMetres, with a phone text and the hours of the weekdays.
    static std::vector<Row> NumberedRows(int a_n, int a_nStepMetres = 100);

private:
    std::mutex m_lock;
    std::vector<Row> m_rows;
    std::atomic<int> m_nFailures{0};
};

}  // namespace vesko::test

-- The log template (dataLog.bytes): the errors, assertions and exceptions the application reported, and the
-- key/value table that remembers the last entry the server took ("LATEST_LOG_NO"). Built by tools/db_template
-- (make_db_template); commit the .bytes beside any change here.

-- AUTOINCREMENT: a number is never handed out twice, even after the newest entries were purged, so an entry
-- written after a purge is never taken for one the server already has.
CREATE TABLE Log (
    LogNo INTEGER PRIMARY KEY AUTOINCREMENT,
    Type TEXT,
    Message TEXT,
    Extra TEXT,
    RegDt TEXT
);
-- The purge at start deletes by age.
CREATE INDEX Log_RegDt ON Log(RegDt);

CREATE TABLE KeyValueData (
    DataNo INTEGER PRIMARY KEY AUTOINCREMENT,
    Key TEXT,
    Value TEXT
);
CREATE INDEX KeyValueData_Key ON KeyValueData(Key, DataNo);

CREATE TABLE DataList (
    DataNo INTEGER PRIMARY KEY AUTOINCREMENT,
    Category TEXT,
    Value TEXT,
    SortOrder TEXT,
    RegDt TEXT
);
CREATE INDEX DataList_Category ON DataList(Category, DataNo);

INSERT INTO KeyValueData(Key, Value) VALUES ('DB_VER', '1');

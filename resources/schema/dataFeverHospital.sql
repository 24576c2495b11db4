-- The clinic template (dataFeverHospital.bytes): one file per clinic with the share rows the server sent for
-- it, the key/value table ("DB_VER", "LATEST_DATA_DATE_" + clinic id) and the list table (the statistics
-- queue "REPORT_STATISTICS"). Built by tools/db_template (make_db_template); commit the .bytes beside any
-- change here.

-- One row per share, as the server sends it; a row received again replaces the stored one by _id.
CREATE TABLE md_hospital_share (
    _id INTEGER PRIMARY KEY,
    hpids TEXT,
    baby_id INTEGER,
    baby_name TEXT,
    baby_birthday TEXT,
    data_id INTEGER,
    update_date TEXT,
    share_data TEXT
);
-- Lists are sorted newest first.
CREATE INDEX md_hospital_share_update_date ON md_hospital_share(update_date);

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

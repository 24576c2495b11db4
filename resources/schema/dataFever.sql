-- The diary template (dataFever.bytes): one user's children, their records and reminders, small state and the
-- local queues. Rows travel as text; ids, types and the delete flag are integers so that conditions compare
-- them as numbers. Built by tools/db_template (make_db_template); commit the .bytes beside any change here.

CREATE TABLE md_baby (
    _id INTEGER PRIMARY KEY,
    user_sn INTEGER,
    name TEXT,
    birthday TEXT,
    gender INTEGER,
    weight TEXT,
    convulsion INTEGER,
    highrisks TEXT,
    url_baby_photo TEXT,
    sensing_gaps INTEGER,
    last_update_weight TEXT,
    is_modified TEXT,
    is_delete INTEGER DEFAULT 0,
    last_update_de TEXT
);

CREATE TABLE md_data (
    _id INTEGER PRIMARY KEY,
    baby_id INTEGER,
    app_code INTEGER,
    type INTEGER,
    date TEXT,
    data_1 TEXT,
    data_2 TEXT,
    data_3 TEXT,
    data_4 TEXT,
    data_5 TEXT,
    data_6 TEXT,
    data_7 TEXT,
    memo TEXT,
    group_id TEXT DEFAULT '',
    weight TEXT,
    lat TEXT,
    lng TEXT,
    is_test TEXT,
    is_modified TEXT,
    is_delete INTEGER DEFAULT 0,
    last_update_de TEXT
);
-- One child's records of one type in date order: the accessors, their date bounds and their "order by date".
CREATE INDEX md_data_baby_type_date ON md_data(baby_id, type, date);
-- One child's records of every type in date order: the timeline and the report detail list.
CREATE INDEX md_data_baby_date ON md_data(baby_id, date);
-- The records of one entry: deleted and paired together.
CREATE INDEX md_data_group ON md_data(group_id);
-- The test records (type 101) by result and test date: the assessment looks for a positive test and a later
-- negative one among all of a child's tests.
CREATE INDEX md_data_test_result ON md_data(baby_id, data_1, data_2, date, data_3, is_delete) WHERE type=101;

CREATE TABLE md_alarm (
    _id INTEGER PRIMARY KEY AUTOINCREMENT,
    alarm_id INTEGER,
    baby_id INTEGER,
    type INTEGER,
    message TEXT,
    date TEXT,
    is_delete INTEGER DEFAULT 0
);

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

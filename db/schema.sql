-- The 18 tables of the database and the save marks, the same text on SQLite and PostgreSQL.
-- Kinds: keys and codes INTEGER; texts VARCHAR(n) (SQLite ignores n); dates DATE (SQLite stores
-- 'yyyy-MM-dd' text and the data layer reads the declared DATE as a date); amounts DOUBLE PRECISION.
-- Statements are separated by a line holding only ";". Names are unquoted, so PostgreSQL folds them.
-- A trailing comment gives a column its caption and meaning (GLOSSARY.md has the abbreviations); keep
-- "?", ":" and apostrophes out of them, as the statements pass through the drivers' placeholder scan.

CREATE TABLE USERGROUP (
    GROUP_ID INTEGER NOT NULL PRIMARY KEY,
    GROUP_NAME VARCHAR(40) NOT NULL,
    GROUP_DECS VARCHAR(200)
)
;
-- USER_PASS holds an Argon2id hash string, never the password.
CREATE TABLE USERS (
    USER_ID INTEGER NOT NULL PRIMARY KEY,
    GROUP_ID INTEGER NOT NULL REFERENCES USERGROUP (GROUP_ID),
    USER_CODE VARCHAR(8) NOT NULL UNIQUE,
    USER_NAME VARCHAR(40) NOT NULL DEFAULT '',
    USER_PASS VARCHAR(255) NOT NULL
)
;
CREATE TABLE MODULES (
    MODULE_ID INTEGER NOT NULL PRIMARY KEY,
    MODULE_CODE VARCHAR(100) NOT NULL UNIQUE,
    MODULE_NAME VARCHAR(255),
    MODULE_DESC VARCHAR(255),
    DLL_VALUE VARCHAR(255)
)
;
CREATE TABLE FUNCTIONS (
    MODULE_ID INTEGER NOT NULL,
    MODULE_CODE VARCHAR(100),
    FUNC_TYPE VARCHAR(20),
    FUNC_CODE VARCHAR(100) NOT NULL,
    FUNC_NAME VARCHAR(255),
    FUNC_DESC VARCHAR(255)
)
;
CREATE INDEX FUNCTIONS_MODULE ON FUNCTIONS (MODULE_ID)
;
CREATE TABLE GRIGHT (
    GROUP_ID INTEGER NOT NULL,
    SYS_CODE INTEGER,
    GROUP_CODE INTEGER,
    MODULE_ID INTEGER NOT NULL,
    FUNC_CODE VARCHAR(100) NOT NULL
)
;
CREATE INDEX GRIGHT_GROUP_MODULE ON GRIGHT (GROUP_ID, MODULE_ID)
;
CREATE TABLE SYSPARAM (
    PARAM_NAME VARCHAR(50) NOT NULL PRIMARY KEY,
    PARAM_VALUE VARCHAR(255)
)
;
CREATE TABLE CODES (
    CODE_TYPE INTEGER NOT NULL,
    CODE_ID INTEGER NOT NULL,
    CODE_NAME VARCHAR(40) NOT NULL,
    PY_CODE VARCHAR(10),
    WB_CODE VARCHAR(10),
    OTHER_CODE VARCHAR(10),
    CANCELFLAG INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (CODE_TYPE, CODE_ID)
)
;
CREATE TABLE COMPANYINFO (
    ID INTEGER NOT NULL PRIMARY KEY,
    GSMC VARCHAR(255),
    DZ VARCHAR(255),
    FRDB VARCHAR(255),
    QYXZ VARCHAR(255),
    ZBDW VARCHAR(255),
    ZCRQ DATE,
    DH VARCHAR(255),
    CZ VARCHAR(255),
    YB VARCHAR(255),
    FLZSH VARCHAR(255),
    NSRSBH VARCHAR(255),
    GSDJZH VARCHAR(255),
    SWDJZH VARCHAR(255),
    QYBM VARCHAR(255),
    CQZDMJ VARCHAR(255),
    JZMJ VARCHAR(255),
    JCNY DATE,
    ZCZJ VARCHAR(255),
    BZ VARCHAR(2000),
    FSCRYBL INTEGER,
    CJRYBL INTEGER,
    ZCMANTXAGE INTEGER,
    ZCWOMANTXAGE INTEGER,
    CJMANTXAGE INTEGER,
    CJWOMANTXAGE INTEGER
)
;
CREATE TABLE MONTHDATE (
    YD INTEGER NOT NULL,
    YF INTEGER NOT NULL,
    KSRQ DATE,
    JSRQ DATE,
    YCQ INTEGER,
    PRIMARY KEY (YD, YF)
)
;
CREATE TABLE MAPFIELD (
    ID INTEGER NOT NULL PRIMARY KEY,
    INTTYPE INTEGER NOT NULL,
    FIELDNAME VARCHAR(30) NOT NULL,
    CHNAME VARCHAR(100) NOT NULL,
    ISSHOW INTEGER,
    ALLIGNMENT INTEGER,
    WIDTH INTEGER,
    SORTID INTEGER,
    TYPECODE INTEGER
)
;
-- Columns in the order the conversions copy them.
CREATE TABLE MIRTPEOPLE (
    ID INTEGER NOT NULL PRIMARY KEY, -- key of the person record, largest ID plus 1; a conversion copy gets a new one
    ZGBM VARCHAR(20), -- 职工编码 staff number, trimmed, may be empty
    XM VARCHAR(30), -- 姓名 name, trimmed, required
    XB INTEGER, -- 性别 sex, 0 男 male, 1 女 female
    SFZH VARCHAR(18), -- 身份证号 identity-card number, 15 or 18 characters
    CSRQ DATE, -- 出生日期 birth date, taken from the card number
    NL INTEGER, -- 年龄 age in years when entered
    JG INTEGER, -- 籍贯 native place, code type 3
    MZ INTEGER, -- 民族 nationality, code type 1
    SF INTEGER, -- 省份 province, code type 4
    BYXX VARCHAR(50), -- 毕业学校 school
    XL INTEGER, -- 学历 education, code type 5
    ZY VARCHAR(20), -- 专业 major
    ZZMM INTEGER, -- 政治面貌 political status, code type 6
    HYZK INTEGER, -- 婚姻状况 marital status, code type 7
    RYLX INTEGER, -- 人员类型 staff type, 0 生产人员 production, 1 非生产人员 non-production
    JKCJ INTEGER, -- 残疾人员 health, 0 残疾 disabled, 1 健康 healthy
    BM INTEGER, -- 部门 department, code type 8, required
    GZ INTEGER, -- 工种 work type, code type 11, required
    ZC INTEGER, -- 职称 professional title, code type 10
    JCRQ DATE, -- 进厂时间 entry date, the start of this person record
    JTZZ VARCHAR(50), -- 家庭地址 home address
    LXDH VARCHAR(30), -- 联系电话 telephone
    HTKSRQ DATE, -- 合同开始时间 contract start
    HTJSRQ DATE, -- 合同结束时间 contract end
    SYKSRQ DATE, -- 试用开始时间 probation start
    SYJSRQ DATE, -- 试用结束时间 probation end
    PXF DOUBLE PRECISION, -- 培训费 training fee in yuan
    YHZH VARCHAR(30), -- 银行帐号 bank account, printed on the salary sheet
    RYZT INTEGER, -- 人员状态 staff status, code type 14, 1 in service, 2 left, 3 retired
    GZJL VARCHAR(255), -- 工作经历 work history
    BZ VARCHAR(255), -- 备注 remarks
    CJQK VARCHAR(20), -- 残疾情况 disability description, required for a disabled person
    CJYY VARCHAR(20), -- 残疾原因 cause of disability
    CJZH VARCHAR(30), -- 残疾证号 disability certificate number, digits, unique among the disabled
    SGZH VARCHAR(30), -- 上岗证号 work-permit number, unique among the disabled
    CJZFZJG INTEGER, -- 残疾证发证机关 certificate issuer, code type 12
    CJZFZRQ DATE, -- 残疾证发证日期 certificate date
    CJCD VARCHAR(20), -- 残疾程度 degree of disability
    YGFS INTEGER, -- 用工方式 employment form, code type 9
    YGQX INTEGER, -- 用工期限 employment term, code type 15
    HDRQ DATE, -- 核定日期 approval date
    SGZFZJG INTEGER, -- 上岗证发证机关 work-permit issuer, code type 13
    SGZFZRQ DATE, -- 上岗证发证日期 work-permit date
    BXJH VARCHAR(30), -- 保险金号 insurance-fund number
    BXJCSRQ DATE, -- 保险金初始日期 insurance-fund start date
    DJBBH VARCHAR(30), -- 登记表编号 registration-form number
    YXX INTEGER, -- deleted flag, 0 valid, 1 deleted (rows are never removed)
    LCRQ DATE, -- leaving date, 2999-12-12 while the person has not left
    LZYY VARCHAR(255) -- leaving reason, one blank while none
)
;
-- The lists and reports select by department. The program creates the same index on an older database when
-- it connects (fnEnsureIndexes). The dates get none: a period test matches most rows, and SQLite would then
-- read the table through the index one row at a time.
CREATE INDEX MIRTPEOPLE_BM ON MIRTPEOPLE (BM)
;
CREATE TABLE PEOPLETURN (
    ID INTEGER NOT NULL PRIMARY KEY, -- key, largest ID plus 1
    PEOPLE_ID INTEGER, -- MIRTPEOPLE.ID of the person transferred
    DEPARTMENT_ID INTEGER, -- department before the transfer, code type 8
    WORK_ID INTEGER, -- work type before the transfer, code type 11
    TURN_DATE DATE, -- 调动日期 transfer date
    CANCELFLAG INTEGER DEFAULT 0 -- 0 valid, 1 deleted in the transfer history
)
;
CREATE TABLE GZKQ (
    PEOPLEID INTEGER NOT NULL, -- MIRTPEOPLE.ID, one row per person record and year
    MONEYYEAR INTEGER NOT NULL, -- calendar year of the row
    YCQ1 DOUBLE PRECISION, -- 应出勤天数 required attendance days of month 1
    YCQ2 DOUBLE PRECISION, -- 应出勤天数 required attendance days of month 2
    YCQ3 DOUBLE PRECISION, -- 应出勤天数 required attendance days of month 3
    YCQ4 DOUBLE PRECISION, -- 应出勤天数 required attendance days of month 4
    YCQ5 DOUBLE PRECISION, -- 应出勤天数 required attendance days of month 5
    YCQ6 DOUBLE PRECISION, -- 应出勤天数 required attendance days of month 6
    YCQ7 DOUBLE PRECISION, -- 应出勤天数 required attendance days of month 7
    YCQ8 DOUBLE PRECISION, -- 应出勤天数 required attendance days of month 8
    YCQ9 DOUBLE PRECISION, -- 应出勤天数 required attendance days of month 9
    YCQ10 DOUBLE PRECISION, -- 应出勤天数 required attendance days of month 10
    YCQ11 DOUBLE PRECISION, -- 应出勤天数 required attendance days of month 11
    YCQ12 DOUBLE PRECISION, -- 应出勤天数 required attendance days of month 12
    SJCQ1 DOUBLE PRECISION, -- 实际出勤天数 actual attendance days of month 1
    SJCQ2 DOUBLE PRECISION, -- 实际出勤天数 actual attendance days of month 2
    SJCQ3 DOUBLE PRECISION, -- 实际出勤天数 actual attendance days of month 3
    SJCQ4 DOUBLE PRECISION, -- 实际出勤天数 actual attendance days of month 4
    SJCQ5 DOUBLE PRECISION, -- 实际出勤天数 actual attendance days of month 5
    SJCQ6 DOUBLE PRECISION, -- 实际出勤天数 actual attendance days of month 6
    SJCQ7 DOUBLE PRECISION, -- 实际出勤天数 actual attendance days of month 7
    SJCQ8 DOUBLE PRECISION, -- 实际出勤天数 actual attendance days of month 8
    SJCQ9 DOUBLE PRECISION, -- 实际出勤天数 actual attendance days of month 9
    SJCQ10 DOUBLE PRECISION, -- 实际出勤天数 actual attendance days of month 10
    SJCQ11 DOUBLE PRECISION, -- 实际出勤天数 actual attendance days of month 11
    SJCQ12 DOUBLE PRECISION, -- 实际出勤天数 actual attendance days of month 12
    MONEY1 DOUBLE PRECISION, -- 月工资 salary of month 1 in yuan
    MONEY2 DOUBLE PRECISION, -- 月工资 salary of month 2 in yuan
    MONEY3 DOUBLE PRECISION, -- 月工资 salary of month 3 in yuan
    MONEY4 DOUBLE PRECISION, -- 月工资 salary of month 4 in yuan
    MONEY5 DOUBLE PRECISION, -- 月工资 salary of month 5 in yuan
    MONEY6 DOUBLE PRECISION, -- 月工资 salary of month 6 in yuan
    MONEY7 DOUBLE PRECISION, -- 月工资 salary of month 7 in yuan
    MONEY8 DOUBLE PRECISION, -- 月工资 salary of month 8 in yuan
    MONEY9 DOUBLE PRECISION, -- 月工资 salary of month 9 in yuan
    MONEY10 DOUBLE PRECISION, -- 月工资 salary of month 10 in yuan
    MONEY11 DOUBLE PRECISION, -- 月工资 salary of month 11 in yuan
    MONEY12 DOUBLE PRECISION, -- 月工资 salary of month 12 in yuan
    PRIMARY KEY (PEOPLEID, MONEYYEAR)
)
;
CREATE TABLE GZ_STRUCT (
    ID INTEGER NOT NULL PRIMARY KEY, -- key of the salary item, largest ID plus 1
    S_NAME VARCHAR(100), -- item name, the heading of its payroll column
    COL_WIDTH INTEGER, -- payroll column width, 1 to 20
    SORT_ID INTEGER, -- print order, ascending
    ADD_SUB INTEGER, -- 1 on every insert, read by nothing
    IS_CHANGE VARCHAR(10), -- text, 1 built-in item (kept, not reordered), 2 user item
    STATE VARCHAR(10) -- text, 1 active (the only value written)
)
;
-- One policy per person record and year; a policy number is unique over all years.
CREATE TABLE BXQK (
    ID INTEGER NOT NULL PRIMARY KEY, -- key of the policy, largest ID plus 1
    RY_ID INTEGER, -- MIRTPEOPLE.ID of the insured person record
    BD_BH VARCHAR(30), -- 保单编号 policy number, trimmed
    CB_ZL INTEGER, -- 参保总类 insurance kind, code type 16
    CB_DATE DATE, -- 参保日期 date insured, within the policy year
    CB_YEAR INTEGER, -- policy year
    CB_JE DOUBLE PRECISION, -- 参保金额 insured amount in yuan, at least 1
    CB_COMPANY INTEGER, -- 保险公司 insurer, code type 17
    UNIQUE (RY_ID, CB_YEAR),
    UNIQUE (BD_BH)
)
;
CREATE TABLE RELATIONREPORT (
    ID INTEGER NOT NULL PRIMARY KEY,
    REPORTNAME VARCHAR(100),
    REPORTPATH VARCHAR(255),
    CANCELFLAG INTEGER DEFAULT 0
)
;
CREATE TABLE REPORTFIELD (
    ID INTEGER NOT NULL PRIMARY KEY,
    SHOWNAME VARCHAR(100),
    FIELDNAME VARCHAR(100)
)
;
CREATE TABLE CHS_CODE (
    CHS_CHAR VARCHAR(2) NOT NULL PRIMARY KEY,
    PY_CODE VARCHAR(10),
    JX_CODE VARCHAR(10),
    WB_CODE VARCHAR(10),
    SJ_CODE VARCHAR(10)
)
;
-- The save marks. Every write transaction stores a random token of its own here, in the same transaction,
-- so that a save whose answer the link took is learned from its mark. Not one of the system tables the
-- database is checked for. The data layer makes it from this same statement (built into the program) on a
-- database made before it, so this text is its only definition.
CREATE TABLE IF NOT EXISTS SAVEMARK (
    MARK VARCHAR(32) NOT NULL PRIMARY KEY,
    STORED INTEGER NOT NULL DEFAULT 1,
    MADE DATE DEFAULT CURRENT_DATE
)
;
CREATE INDEX IF NOT EXISTS SAVEMARK_MADE ON SAVEMARK (MADE)

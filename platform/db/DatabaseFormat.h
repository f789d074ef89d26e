#pragma once

#include <QString>

#include <vector>

// One step of a database's schema history: the SQL that turns a file of
// version `version - 1` into one of `version`. A step that has shipped is
// never edited; a later change is a new step.
struct SchemaStep
{
    int version = 0;
    QString sql;
};

// What a program expects of its databases: the mark it puts in
// PRAGMA application_id (a server's DATABASE_FORMAT row), the schema version
// it writes (PRAGMA user_version) and the steps that bring an older database
// up to that version, in each dialect: `steps` for the SQLite file,
// `serverSteps` for a PostgreSQL server (which holds only the versions
// since the program first ran on a server, so its steps begin later).
// `owner` names the program that upgrades databases, for the messages of
// the programs that only read them.
struct DatabaseFormat
{
    int applicationId = 0;
    int version = 0;
    QString owner;
    std::vector<SchemaStep> steps;
    std::vector<SchemaStep> serverSteps = {};

    // A mark, a version of at least 1 and an owner's name.
    bool isComplete() const { return applicationId != 0 && version >= 1 && !owner.isEmpty(); }

    // The steps after `fromVersion`, in order; empty when one is missing.
    std::vector<SchemaStep> stepsAfter(int fromVersion) const;
    // The same for a server database.
    std::vector<SchemaStep> serverStepsAfter(int fromVersion) const;
};

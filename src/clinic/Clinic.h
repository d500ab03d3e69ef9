#pragma once

#include "core/TextRules.h"

#include <QString>
#include <array>
#include <optional>

class Database;

// The clinic as the reports print it: the one CoData row.
struct ClinicData {
    QString CoName;
    QString CoAddress;
    QString CoCity;
    QString CoState;
    QString CoZip;
    QString CoPhone;
    QString CoFax;
    std::array<QString, 5> CoPrac; // CoPrac1 .. CoPrac5

    friend bool operator==(const ClinicData&, const ClinicData&) = default;
};

namespace Clinic {

// The fields the clinic screen insists on, in the order it checks them.
enum class Field { Name, Address, City, State, Zip, Phone, Fax, Prac1 };

struct Problem {
    Field field;
    QString message;
};

// The first required field that is empty, with the message for it; nothing when all are there.
// Phone and fax count as empty when they hold no digit.
std::optional<Problem> Validate(const ClinicData& clinic);

// The first CoData row; nothing while the clinic has not been set up. Null fields read as empty.
std::optional<ClinicData> Load(Database& db);
// Overwrites the first row, or adds it when the table is empty: the table keeps one row.
void Save(Database& db, const ClinicData& clinic);

} // namespace Clinic

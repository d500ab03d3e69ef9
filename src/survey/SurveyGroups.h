#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

// First and last answer index of a symptom group.
struct QuestionRange {
    int first = 0;
    int last = 0;
    friend bool operator==(const QuestionRange&, const QuestionRange&) = default;
};

struct SymptomGroup {
    const char* code;
    int first; // answer index
    int last;  // answer index
};

// The range table: the 15 groups in the order every group list uses (GroupTotals).
inline constexpr int GroupCount = 15;
inline constexpr std::array<SymptomGroup, GroupCount> SymptomGroups = {{
    {"G1", 0, 19},
    {"G2", 20, 40},
    {"G3", 41, 54},
    {"G4", 55, 71},
    {"G5", 72, 96},
    {"G6", 97, 105},
    {"G7a", 106, 120},
    {"G7b", 121, 135},
    {"G7c", 136, 140},
    {"G7d", 141, 148},
    {"G7e", 149, 155},
    {"G7f", 156, 171},
    {"G8", 172, 198},
    {"GF", 199, 211},
    {"GM", 212, 223},
}};

// Position of a code in the range table, or -1; usable at compile time.
constexpr int GroupIndexOf(const char* code) {
    for (int i = 0; i < GroupCount; ++i) {
        const char* a = SymptomGroups[i].code;
        const char* b = code;
        while (*a && *a == *b) {
            ++a;
            ++b;
        }
        if (*a == *b)
            return i;
    }
    return -1;
}

// The secondary concern when no second group qualifies.
inline const QString NoGroup = QStringLiteral("None");

// Position of a code in the range table, or -1. Codes compare exactly.
int GroupIndex(const QString& code);

// The range of a group code; "None" gives (0, 0); any other text gives no range.
std::optional<QuestionRange> GroupQuestionRange(const QString& code);

// The 224 question captions ("1        Acid Food Upset") from the program folder's survey
// folder; a missing file still leaves every question numbered.
QStringList QuestionCaptions(const QString& programFolder);

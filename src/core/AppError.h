#pragma once

#include <QString>
#include <exception>
#include <string>

// A failure carrying the error number the error trap acts on.
class AppError : public std::exception {
public:
    AppError(long number, QString description) : m_number(number), m_description(std::move(description)) {
        m_what = m_description.toStdString();
    }
    long number() const { return m_number; }
    const QString& description() const { return m_description; }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    long m_number;
    QString m_description;
    std::string m_what;
};

// Every error number the program raises or acts on, in one list.
namespace ErrorNumber {
constexpr long OutOfMemory = 7;
constexpr long Unexpected = 51; // a failure that carries no number of its own
constexpr long FileNotFound = 53;
constexpr long FileAccess = 75; // a file could not be written, renamed or read
constexpr long PathNotFound = 76;
constexpr long ControlNotRegistered = 339; // an outside component is not installed
constexpr long ObjectNotCreated = 429;
constexpr long NoCurrentRecord = 3021;
constexpr long ConnectionLost = 3151; // the database server's connection broke; the next action reconnects
constexpr long RecordLocked = 3260;
constexpr long DocumentFailed = 4198; // a document could not be read, converted or printed
constexpr long NoMergeFields = 4605;
constexpr long BadDocumentName = 5152;
constexpr long DocumentNotFound = 5174;
constexpr long BookmarkMissing = 5941;
constexpr long NothingToMerge = 5631;
constexpr long OfficeMissing = 5950; // no word processor to convert documents with
constexpr long DataMdbMissing = 7866;
constexpr long CannotOpenDatabase = -2147467259; // 0x80004005
constexpr long EngineFailure = -2147217900;      // any other failure of the database engine
constexpr long VoiceNotRegistered = -2147219948; // the voice recogniser is missing
} // namespace ErrorNumber

// The text the engine gives when a record that must exist does not.
inline QString noCurrentRecordText() {
    return QStringLiteral("Either BOF or EOF is True, or the current record has been deleted. "
                          "Requested operation requires a current record.");
}
inline AppError noCurrentRecord() {
    return AppError(ErrorNumber::NoCurrentRecord, noCurrentRecordText());
}

/*
 * Defines an exception that carries a numeric error code beside its text, and names the codes the
 * program acts on.
 */
#pragma once

#include <QString>
#include <exception>
#include <string>

// A failure carrying the error number the error trap acts on.
class AppError : public std::exception {
public:
    // The UTF-8 copy is made once here, so what() returns a pointer that stays valid as long as
    // the error exists.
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

namespace ErrorNumber {
constexpr long CannotOpenDatabase = -2147467259; // 0x80004005
constexpr long FileNotFound = 53;
constexpr long PathNotFound = 76;
constexpr long NoCurrentRecord = 3021;
constexpr long RecordLocked = 3260;
constexpr long ObjectNotCreated = 429;
} // namespace ErrorNumber

#pragma once

#include <QDate>
#include <QDateTime>
#include <optional>

// The one source of "now". Tests fix it; the program reads the system clock.
class Clock {
public:
    QDateTime now() const { return m_fixed ? *m_fixed : QDateTime::currentDateTime(); }
    QDate today() const { return now().date(); }
    void setFixed(const QDateTime& when) { m_fixed = when; }
    void clearFixed() { m_fixed.reset(); }

private:
    std::optional<QDateTime> m_fixed;
};

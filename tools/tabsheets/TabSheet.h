#pragma once

#include <QList>
#include <QString>
#include <array>

// One catalogue product as its tab sheet shows it.
struct TabSheetProduct {
    QString name;
    QString description;
    int line = 0; // 0 Corvane, 1 Phytora
    int pillsPerDose = 0;
    int dosesPerDay = 0;
    QString instructions;
    QList<int> bottleSizes; // empty or {0}: sold loose
    int defaultBottle = 0;
    QString reference;
    bool alert = false;
    QString alertText;
    bool vegetarian = false;
    std::array<int, 8> times{}; // UA, BF, TenAM, Lunch, ThreePM, Supper, SevenPM, BS
    QString tabSheetName;
};

// Reads the products of a catalogue file (the "Vitamins" array). On a malformed file returns
// false with the record and field named in *error.
bool readCatalogue(const QString& path, QList<TabSheetProduct>* products, QString* error);

// A tab sheet name is a bare file name; anything that could leave the output folder is refused.
bool isSafeSheetName(const QString& name);

// Writes the one-page sheet of a product as a PDF file.
bool writeTabSheet(const TabSheetProduct& product, const QString& file, QString* error);

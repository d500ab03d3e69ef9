/*
 * Fills schedule slots from catalogue rows and carries dosages across a new choice of supplements:
 * a slot is first reset from its catalogue row, and a dosage set earlier for the same product is
 * then put back over it.
 */
#include "supplements/ScheduleSlots.h"

#include "analysis/Catalogue.h"

#include <algorithm>

void CopyCatalogueRow(ScheduleSlot& slot, const CatalogueProduct& p) {
    slot.VitID = p.VitID;
    slot.Vit = p.Vit;
    slot.VitDesc = p.VitDesc;
    slot.Numperday = p.VitsperDay.value_or(0);
    slot.Timesperday = p.NumberperDay.value_or(0);
    slot.Instructions = p.VitSugestions;
    slot.Tabsheet = p.TabSheetName;
    slot.Alert = p.Alert.value_or(0);
    slot.AlertText = p.AlertText;
    slot.Vegetarian = p.Vegetarian.value_or(0);
    slot.SupType = p.SupType.value_or(0);
    slot.supbotquans = p.SupBotQuans;
    // The bottle size is text in the catalogue: surrounding spaces are trimmed, and text that is
    // not a whole number gives 0. For example " 60 " gives 60, and "60/120" gives 0.
    slot.BotCount = p.DefBotQuan.trimmed().toInt();
    slot.CrgInfo = p.CRGInfo;
    slot.UA = p.UA;
    slot.BF = p.BF;
    slot.TenAM = p.TenAM;
    slot.Lunch = p.Lunch;
    slot.ThreePM = p.ThreePM;
    slot.Supper = p.Supper;
    slot.SevenPM = p.SevenPM;
    slot.BS = p.BS;
}

void KeepDosages(const ScheduleSlotArray& before, ScheduleSlotArray& now) {
    for (ScheduleSlot& slot : now) {
        if (!slot.Selected)
            continue;
        // A product counts as the same only when it was chosen before and both its id and its name
        // agree. If several old slots match, the first in the old array wins.
        const auto earlier = std::find_if(before.begin(), before.end(), [&](const ScheduleSlot& old) {
            return old.Selected && old.VitID == slot.VitID && old.Vit == slot.Vit;
        });
        if (earlier == before.end())
            continue;
        // Only the dosage fields come back. The catalogue fields just copied, such as description,
        // alert and tab sheet, stay as they are now.
        slot.Numperday = earlier->Numperday;
        slot.Timesperday = earlier->Timesperday;
        slot.BotCount = earlier->BotCount;
        slot.Instructions = earlier->Instructions;
        slot.expdate = earlier->expdate;
        slot.UA = earlier->UA;
        slot.BF = earlier->BF;
        slot.TenAM = earlier->TenAM;
        slot.Lunch = earlier->Lunch;
        slot.ThreePM = earlier->ThreePM;
        slot.Supper = earlier->Supper;
        slot.SevenPM = earlier->SevenPM;
        slot.BS = earlier->BS;
    }
}

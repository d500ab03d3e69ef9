/*
 * Walks each screen of the program as it opens and reports the controls a low-vision reader, a
 * screen reader or a keyboard-only user could not use. It also checks the colour pairs that the
 * style sheet sets state by state. For each screen row, a fresh World of test data is built and a
 * maker from the screen table builds the screen from it. walk then looks at every widget it finds.
 * It skips hidden widgets, parts of composite controls and widgets with no expected role. For the
 * rest it measures text contrast from palette colours, asks the accessibility layer for a name and
 * role, and checks the focus policy. initTestCase applies the style from the built program folder
 * first, so every palette read later is the styled one.
 */
#include "app/Dashboard.h"
#include "app/OverdueViewer.h"
#include "app/StartupWindows.h"
#include "app/frmNudgelyMenu.h"
#include "app/frmmain.h"
#include "clinic/frmCompany.h"
#include "compare/frmChartData.h"
#include "compare/frmCompSurv.h"
#include "controls/PdfView.h"
#include "controls/ScreenKit.h"
#include "controls/frmFileListing.h"
#include "ftp/frmWait.h"
#include "maintenance/frmBackRestore.h"
#include "maintenance/frmMoveToServer.h"
#include "online/MessageCenter.h"
#include "online/frmFTP.h"
#include "patients/frmSafety.h"
#include "patients/frmbrowse.h"
#include "patients/frmptenroll.h"
#include "prefs/frmPassword.h"
#include "prefs/frmPrefs.h"
#include "prefs/frmTabletPrefs.h"
#include "prefs/frmUseServer.h"
#include "protocols/frmProtbrowse.h"
#include "protocols/frmProtocolFinder.h"
#include "protocols/frmProtocolMaint.h"
#include "reminder/frmNudgely.h"
#include "reminder/frmReminderPrefs.h"
#include "reports/frmMaintainDocs.h"
#include "reports/frmPrintEducation.h"
#include "reports/frmPrintMenu.h"
#include "reports/frmPrintReport.h"
#include "supplements/frmBotWizard.h"
#include "supplements/frmDoseSch.h"
#include "supplements/frmSchBrowse.h"
#include "supplements/frmSupScheduler2.h"
#include "supplements/frmSupWiz.h"
#include "supplements/frmSupplements.h"
#include "supplements/frmSurveySays2.h"
#include "supplements/frmTabPrint.h"
#include "supplements/frmWarning.h"
#include "supplements/frmsupbrowse.h"
#include "support/PatientFixture.h"
#include "support/RecordingEngine.h"
#include "support/TestEnv.h"
#include "survey/FrmSelectSurv.h"
#include "survey/SurveyStore.h"
#include "survey/TabletServer.h"
#include "survey/frmQuickServ.h"
#include "survey/frmReviewSelect.h"
#include "survey/frmSurvey.h"
#include "survey/frmTabletSession.h"
#include "survey/frmWhatAmI.h"
#include "survey/frmtxtExpand.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QHostAddress>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <algorithm>
#include <cmath>

using namespace PatientFixture;

namespace {

// WCAG 2 relative luminance and contrast ratio.
double luminance(const QColor& c) {
    // Turns one sRGB channel in 0..1 into linear light. Values up to 0.04045 are scaled by a
    // straight line and the rest go through the power curve; for example 0.5 becomes about 0.214.
    auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    const QColor rgb = c.toRgb();
    // The weights add up to 1, so white gives luminance 1 and black gives 0.
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    // Adding 0.05 to both sides keeps the ratio finite for black. The ratio runs from 1 for equal
    // colours to 21 for black on white (1.05 / 0.05), and it is the same whichever colour is
    // passed first.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Blends a translucent top colour over an underlying one using the top's alpha. The alpha of the
// underlying colour is ignored and the result is opaque; for example red at alpha 0.5 over white
// gives (1, 0.5, 0.5).
QColor over(const QColor& top, const QColor& below) {
    const double a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + below.redF() * (1 - a)),
                            float(top.greenF() * a + below.greenF() * (1 - a)),
                            float(top.blueF() * a + below.blueF() * (1 - a)));
}

// Large text (18 pt, or 14 pt bold) needs only 3:1.
bool largeText(const QFont& f) {
    // pointSizeF is negative for a font sized in pixels. Such a font is converted at 0.75 pt per
    // pixel, so 24 px counts as 18 pt and is large.
    double points = f.pointSizeF();
    if (points <= 0)
        points = f.pixelSize() * 0.75;
    return points >= 18 || (f.weight() >= QFont::Bold && points >= 14);
}

QPalette::ColorGroup groupOf(const QWidget* w) {
    // An enabled widget is always read in the Active group, so it is judged as if its window had
    // focus, whatever window is active during the run.
    return w->isEnabled() ? QPalette::Active : QPalette::Disabled;
}

// The colours a brush can show behind text: a gradient's stops, a plain colour, or nothing
// for a picture (which a palette cannot judge).
QList<QColor> coloursOf(const QBrush& brush) {
    // Every stop of a gradient is returned, so the text is checked against each colour the
    // gradient passes through.
    if (const QGradient* g = brush.gradient()) {
        QList<QColor> out;
        for (const QGradientStop& stop : g->stops())
            out << stop.second;
        return out;
    }
    // No brush yields a transparent colour, which later steps composite over, or skip for, the
    // surface beneath.
    if (brush.style() == Qt::NoBrush)
        return {QColor(Qt::transparent)};
    // For a texture or hatch pattern the list is empty, so that background pair gets no contrast
    // check.
    if (brush.style() != Qt::SolidPattern)
        return {};
    return {brush.color()};
}

// Whether a widget paints its own background, or leaves its parent's showing.
bool paintsBackground(const QWidget* w) {
    // A window always paints its background. A child paints its own only when it fills itself or
    // is drawn with a styled background.
    return w->isWindow() || w->autoFillBackground() || w->testAttribute(Qt::WA_StyledBackground);
}

// The colour a widget's text lies on where it paints no background of its own: the nearest
// surface under it that is painted and opaque.
QColor surfaceUnder(const QWidget* w) {
    // The climb stops once it has looked at the screen's top-level window, so it never takes a
    // colour from a window further up.
    for (const QWidget* p = w; p; p = p->isWindow() ? nullptr : p->parentWidget()) {
        if (!paintsBackground(p))
            continue;
        const QList<QColor> colours = coloursOf(p->palette().brush(groupOf(p), p->backgroundRole()));
        // Only a single opaque colour counts as a surface. A gradient, a pattern or a translucent
        // fill is passed over and the climb continues to the parent.
        if (colours.size() == 1 && colours.first().alpha() == 255)
            return colours.first();
    }
    // Reached when no widget up to the window paints an opaque plain colour.
    return QApplication::palette().color(QPalette::Window);
}

// The colours behind the text: the widget's own brush for the role when it paints it (boxes,
// buttons and lists always do), else what lies under it.
QList<QColor> backgroundsOf(const QWidget* w, QPalette::ColorRole role) {
    // Roles other than Window (Base, Button, Highlight and so on) are taken from the widget's own
    // brush. Window is taken from the widget only when it paints a background; otherwise it is the
    // colour beneath it.
    const bool own = role != QPalette::Window || paintsBackground(w);
    QList<QColor> colours = own ? coloursOf(w->palette().brush(groupOf(w), role)) : QList<QColor>{surfaceUnder(w)};
    for (QColor& c : colours) {
        // Translucent colours are blended over the surface under the parent, so the widget's own
        // translucent fill is not laid over itself. A parentless window passes itself; its
        // translucent brush is then skipped, and the application palette's Window colour ends up
        // underneath.
        if (c.alpha() < 255)
            c = over(c, surfaceUnder(w->parentWidget() ? w->parentWidget() : w));
    }
    return colours;
}

// Builds the label used in fault lines: the object name, or the class name when the object has
// none, followed by the caption cut to 40 characters. A button named okButton with caption Save
// gives okButton "Save".
QString nameOf(const QWidget* w) {
    QString text;
    if (auto* label = qobject_cast<const QLabel*>(w))
        text = label->text();
    else if (auto* button = qobject_cast<const QAbstractButton*>(w))
        text = button->text();
    const QString id = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
    return text.isEmpty() ? id : QStringLiteral("%1 \"%2\"").arg(id, ScreenKit::plainCaption(text).left(40));
}

// Parts of a composite control (a spin box's edit, a combo box's list, a calendar's cells)
// are announced through the control they belong to.
bool insideComposite(const QWidget* w, const QWidget* screen) {
    // The climb starts at the parent and stops before the screen, so a screen that is itself a
    // combo or spin box does not hide its own children.
    for (const QWidget* p = w->parentWidget(); p && p != screen; p = p->parentWidget()) {
        if (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p) ||
            qobject_cast<const QCalendarWidget*>(p))
            return true;
    }
    return false;
}

// Shown now, or on a page of a stack (a tab) the user can turn to.
bool shownToUser(const QWidget* w, const QWidget* screen) {
    for (const QWidget* p = w; p && p != screen; p = p->parentWidget()) {
        // A widget hidden by hand, or inside a hidden ancestor, is skipped. A hidden page whose
        // parent is a stacked widget still counts, because switching pages shows it.
        if (p->isHidden() && !qobject_cast<const QStackedWidget*>(p->parentWidget()))
            return false;
    }
    return true;
}

// Where the text of a control is drawn: foreground and background roles as the styles use them.
struct Pair {
    // Both roles are read from the widget's palette in the group groupOf picks. The back role goes
    // through backgroundsOf, so Window can resolve to a parent's colour.
    QPalette::ColorRole text;
    QPalette::ColorRole back;
};

// The tests run from the most derived type down: headers before item views, and check and radio
// boxes before other buttons, because each later type includes the earlier one. An empty list
// means the widget's text colours are not checked at all.
QList<Pair> textPairs(const QWidget* w) {
    // A header view is itself an item view, but its sections are drawn as buttons.
    if (qobject_cast<const QHeaderView*>(w))
        return {{QPalette::ButtonText, QPalette::Button}};
    if (auto* view = qobject_cast<const QAbstractItemView*>(w)) {
        // Ordinary rows and selected rows are both checked. Alternate rows are added only when the
        // view turns them on.
        QList<Pair> pairs{{QPalette::Text, QPalette::Base}, {QPalette::HighlightedText, QPalette::Highlight}};
        if (view->alternatingRowColors())
            pairs << Pair{QPalette::Text, QPalette::AlternateBase};
        return pairs;
    }
    if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w) ||
        qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w))
        return {{QPalette::Text, QPalette::Base}};
    // An editable combo draws its text in an edit field; otherwise the text sits on the button
    // face.
    if (auto* combo = qobject_cast<const QComboBox*>(w))
        return {combo->isEditable() ? Pair{QPalette::Text, QPalette::Base}
                                    : Pair{QPalette::ButtonText, QPalette::Button}};
    // These boxes draw their caption straight on the window, with no button face behind it.
    if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w))
        return {{QPalette::WindowText, QPalette::Window}};
    if (qobject_cast<const QAbstractButton*>(w))
        return {{QPalette::ButtonText, QPalette::Button}};
    if (qobject_cast<const QTabBar*>(w))
        return {{QPalette::WindowText, QPalette::Window}};
    // A label uses whatever roles it has been given, which may differ from WindowText on Window.
    if (qobject_cast<const QLabel*>(w))
        return {{w->foregroundRole(), w->backgroundRole()}};
    return {};
}

// A label without text (a picture, a message not yet set) or a box to tick without a caption
// (an option not yet filled) has nothing to read or announce.
bool blank(const QWidget* w) {
    // Only whitespace counts as empty. walk skips a blank widget entirely, including the name and
    // role checks, not just contrast.
    if (auto* label = qobject_cast<const QLabel*>(w))
        return label->text().trimmed().isEmpty();
    if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w))
        return static_cast<const QAbstractButton*>(w)->text().trimmed().isEmpty();
    return false;
}

// Decides only whether contrast is measured; the name, role and keyboard checks still run when
// this returns false.
bool hasText(const QWidget* w) {
    if (auto* label = qobject_cast<const QLabel*>(w))
        return !label->text().trimmed().isEmpty();
    if (auto* button = qobject_cast<const QAbstractButton*>(w))
        return !button->text().trimmed().isEmpty();
    // An empty box the user cannot type in shows only its colour.
    if (auto* box = qobject_cast<const QLineEdit*>(w))
        return !box->text().isEmpty() || (box->isEnabled() && !box->isReadOnly());
    // Every other widget type is treated as showing text.
    return true;
}

// The roles a screen reader announces as what the control is.
QList<QAccessible::Role> rolesFor(const QWidget* w) {
    // Lists the accessible roles accepted for each control type. An empty list makes walk skip the
    // widget. Checkbox and radio come before other buttons because they are buttons too. Other
    // buttons may report any of five roles.
    if (qobject_cast<const QLabel*>(w))
        return {QAccessible::StaticText, QAccessible::Link, QAccessible::Graphic};
    if (qobject_cast<const QCheckBox*>(w))
        return {QAccessible::CheckBox};
    if (qobject_cast<const QRadioButton*>(w))
        return {QAccessible::RadioButton};
    if (qobject_cast<const QAbstractButton*>(w))
        return {QAccessible::PushButton, QAccessible::ButtonMenu, QAccessible::ButtonDropDown, QAccessible::CheckBox,
                QAccessible::PageTab};
    if (qobject_cast<const QComboBox*>(w))
        return {QAccessible::ComboBox};
    if (qobject_cast<const QAbstractSpinBox*>(w))
        return {QAccessible::SpinBox};
    if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w) ||
        qobject_cast<const QPlainTextEdit*>(w))
        return {QAccessible::EditableText, QAccessible::StaticText};
    if (qobject_cast<const QTableView*>(w))
        return {QAccessible::Table};
    if (qobject_cast<const QTreeView*>(w))
        return {QAccessible::Tree, QAccessible::Table};
    if (qobject_cast<const QListView*>(w))
        return {QAccessible::List};
    if (qobject_cast<const QTabBar*>(w))
        return {QAccessible::PageTabList};
    return {};
}

// Controls a user works with, which the keyboard must reach.
bool operated(const QWidget* w) {
    // A disabled control never needs keyboard focus.
    if (!w->isEnabled())
        return false;
    if (auto* edit = qobject_cast<const QLineEdit*>(w))
        return !edit->isReadOnly();
    if (auto* edit = qobject_cast<const QTextEdit*>(w))
        return !edit->isReadOnly();
    if (auto* edit = qobject_cast<const QPlainTextEdit*>(w))
        return !edit->isReadOnly();
    if (auto* button = qobject_cast<const QAbstractButton*>(w))
        return button->shortcut().isEmpty(); // a button with its own key is operated by it
    // Combo boxes, spin boxes and item views are counted as operated; header views are excluded.
    return qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           (qobject_cast<const QAbstractItemView*>(w) && !qobject_cast<const QHeaderView*>(w));
}

// Everything the walk finds lacking on one screen, one line per fault.
QStringList walk(QWidget* screen) {
    // Every widget is polished before any of them is read, so palettes and fonts from the style
    // and style sheet are in place. Otherwise widgets not yet polished would be judged by unstyled
    // colours.
    QStringList faults;
    QList<QWidget*> widgets = screen->findChildren<QWidget*>();
    // findChildren leaves out the screen itself, so it is added at the front.
    widgets.prepend(screen);
    for (QWidget* w : widgets)
        w->ensurePolished();
    for (QWidget* w : std::as_const(widgets)) {
        // Widgets in other windows, such as popups or boxes parented to the screen, are left to
        // their own walk. Widgets nobody can see, and the inner parts of composite controls, are
        // skipped too.
        if (w->window() != screen || !shownToUser(w, screen) || insideComposite(w, screen))
            continue;
        const QList<QAccessible::Role> roles = rolesFor(w);
        // A widget with no expected role is not a control this walk judges.
        if (roles.isEmpty() || blank(w))
            continue;
        const QString who = nameOf(w);
        // Contrast. Disabled buttons and boxes to tick are exempt (an inactive control may
        // look inactive); disabled text that shows data, like a locked answer, is not.
        const bool inactiveControl = !w->isEnabled() && qobject_cast<QAbstractButton*>(w);
        // inactiveControl holds only for disabled buttons, so disabled line edits and views are
        // still measured.
        if (hasText(w) && !inactiveControl) {
            // For example, grey 777777 on white is 4.48:1. That fails for normal text but passes
            // for large text.
            const double needed = largeText(w->font()) ? 3.0 : 4.5;
            const QPalette::ColorGroup group = groupOf(w);
            // Each text role is checked against every colour its background can show, so a
            // two-stop gradient gives two checks.
            for (const Pair& pair : textPairs(w)) {
                const QColor text = w->palette().color(group, pair.text);
                for (const QColor& back : backgroundsOf(w, pair.back)) {
                    const double ratio = contrast(text, back);
                    // A failure reads like: okButton "Save": contrast 4.48:1 (#777777 on #ffffff),
                    // needs 4.5:1.
                    if (ratio < needed)
                        faults << QStringLiteral("%1: contrast %2:1 (%3 on %4), needs %5:1")
                                      .arg(who)
                                      .arg(ratio, 0, 'f', 2)
                                      .arg(text.name(), back.name())
                                      .arg(needed);
                }
            }
        }

        // What a screen reader says.
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
        // Without an interface the name and role cannot be read, so the rest of the checks,
        // including the keyboard check, are skipped for this widget.
        if (!face) {
            faults << QStringLiteral("%1: no accessible interface").arg(who);
            continue;
        }
        // Tab bars and headers are announced through their tabs or sections, so they need no name
        // of their own. Each tab is checked below instead.
        const bool namedByParts = qobject_cast<QTabBar*>(w) || qobject_cast<QHeaderView*>(w);
        // The name is passed through plainCaption and trimmed, so a name of only spaces counts as
        // missing.
        if (!namedByParts && ScreenKit::plainCaption(face->text(QAccessible::Name)).trimmed().isEmpty())
            faults << QStringLiteral("%1: no accessible name").arg(who);
        // The role is written as its number, since the fault line has no name for it.
        if (!roles.contains(face->role()))
            faults << QStringLiteral("%1: accessible role %2").arg(who).arg(int(face->role()));
        // Hidden tabs are skipped. A visible tab passes if it has either a caption or an
        // accessible tab name.
        if (auto* tabs = qobject_cast<QTabBar*>(w)) {
            for (int i = 0; i < tabs->count(); ++i) {
                if (tabs->isTabVisible(i) && ScreenKit::plainCaption(tabs->tabText(i)).trimmed().isEmpty() &&
                    tabs->accessibleTabName(i).isEmpty())
                    faults << QStringLiteral("%1: tab %2 has no name").arg(who).arg(i);
            }
        }

        // The keyboard.
        if (operated(w) && w->focusPolicy() == Qt::NoFocus)
            faults << QStringLiteral("%1: out of the keyboard's reach").arg(who);
    }
    // An empty list means the screen passed.
    return faults;
}

// One test world: a patient with a stored survey and schedule, the small catalogue, and a
// recording word processor.
struct World {
    // Fills the test environment with data so each screen opens with something to show. Each test
    // row builds its own World, so one screen's changes to the session never reach another.
    World() {
        env.loadSmallCatalogue();
        // The main window's start-up runs nothing that would open over it.
        env.settings->setNumber(QStringLiteral("Options"), QStringLiteral("ShowTipsAtStartup"), 0);
        Session& s = *env.session;
        // Both preferences are set to zero, like the start-up tips setting above.
        s.PrefOverdueCheck = 0;
        s.PrefAutoUpdate = 0;
        // Both folders point into the built program folder, so screens that load files from them
        // find what was built.
        s.ProgramFolder = builtProgramFolder();
        s.MediaFolder = builtProgramFolder() + QStringLiteral("/media");
        patient = addPatient(env, QStringLiteral("Ann Carlson"));
        // A string of 224 dashes with characters set at positions 0 and 19, stored as the
        // patient's survey.
        QString answers(224, u'-');
        answers[0] = u'2';
        answers[19] = u'3';
        survey = addSurvey(env, patient, 0, answers);
        addSchedule(env, patient, survey, QStringLiteral("Alpha Complex"));
        s.CurrentPatientId = patient;
        s.CurrentPatientName = QStringLiteral("Ann Carlson");
        s.CurrentPatientSex = 2;
        s.CurrentSurveyId = survey;
        // Three schedule slots are filled, with the middle one left unselected, so lists show both
        // selected and unselected rows.
        for (int i = 0; i < 3; ++i) {
            ScheduleSlot& slot = s.ScheduleSlots[size_t(i)];
            slot.Selected = i != 1;
            slot.Vit = QStringLiteral("Supplement %1").arg(i + 1);
            slot.VitDesc = slot.Vit + QStringLiteral(" description");
            slot.Numperday = 2;
            slot.Timesperday = 2;
        }
        // A copy of the first slot, taken after it is filled, for the dosage schedule screen.
        m_slot = s.ScheduleSlots[0];
    }

    // The session object is passed in two places, together with its database and the recording
    // engine.
    PrintContext print() {
        Session& s = *env.session;
        return PrintContext(s, s.db, s, engine);
    }

    // The session flag and answers are set before the context is built, so a view-only survey
    // opens with the stored answers already loaded.
    SurveyContext surveyContext(bool viewOnly) {
        Session& s = *env.session;
        s.SurveyViewOnly = viewOnly;
        if (viewOnly)
            s.SurveyAnswers = LoadSurvey(s.db, survey);
        SurveyContext c(s, s.db, s);
        c.patientId = patient;
        c.patientName = s.CurrentPatientName;
        c.patientSex = 2;
        c.callerMode = CallerModes::Survey;
        c.headerText = QStringLiteral("Survey for Ann Carlson");
        return c;
    }

    // Built first, since the constructor fills it before anything else is set.
    TestEnv env;
    // Shared by the print contexts and the custom articles screen.
    RecordingEngine engine;
    ScheduleSlot m_slot;
    // Both ids are filled by the constructor from the patient and survey it adds.
    int patient = 0;
    int survey = 0;
};

// A screen as the program opens it; owner keeps alive what the screen hangs from (for the
// message boxes a screen asks through, the screen itself).
struct Made {
    // Deleting the owner also deletes any box parented to it, through Qt's parent-child ownership.
    std::unique_ptr<QWidget> owner;
    // The widget that is shown and walked. It is either the owner itself or a box parented to the
    // owner.
    QWidget* screen = nullptr;
};

// Takes ownership of a screen that stands alone; the owner and the walked screen are the same
// widget.
Made alone(QWidget* w) {
    return {std::unique_ptr<QWidget>(w), w};
}

// What a screen's own messages look like: the real boxes, parented to it as the program's
// message sink parents them.
Made withMessage(QWidget* owner, const std::function<QWidget*(QWidget*)>& box) {
    // The owner is shown before the box is built, so the box is created over a visible window.
    Made m{std::unique_ptr<QWidget>(owner), nullptr};
    owner->show();
    m.screen = box(owner);
    return m;
}

using Maker = std::function<Made(World&)>;

// Built once, on the first call, as a function-local static. Each name serves both as the data tag
// and as the key the test looks its maker up by, so names must be unique; with duplicates the
// lookup would take the last one.
const QList<QPair<QString, Maker>>& screens() {
    static const QList<QPair<QString, Maker>> table = {
        {QStringLiteral("main window"), [](World& w) { return alone(new frmmain(*w.env.session)); }},
        {QStringLiteral("dashboard"),
         [](World& w) { return alone(new Dashboard(*w.env.session, [](const QString&) { return true; })); }},
        {QStringLiteral("overdue list"), [](World& w) { return alone(new OverdueViewer(*w.env.session)); }},
        {QStringLiteral("tip of the day"),
         [](World& w) { return alone(new frmTip(*w.env.session, [] { return 0.5; })); }},
        {QStringLiteral("about"), [](World& w) { return alone(new frmAbout(*w.env.session)); }},
        {QStringLiteral("data finder"), [](World&) { return alone(new frmDataFinder); }},
        {QStringLiteral("data update progress"), [](World&) { return alone(new frmDataUpdate); }},
        {QStringLiteral("print wait"), [](World&) { return alone(new frmPrintWait(nullptr)); }},
        {QStringLiteral("password"), [](World& w) { return alone(new frmPassword(*w.env.session, QString())); }},
        {QStringLiteral("preferences"),
         [](World& w) { return alone(new frmPrefs(*w.env.session, w.env.db, *w.env.session)); }},
        {QStringLiteral("use a server"), [](World& w) { return alone(new frmUseServer(*w.env.session)); }},
        {QStringLiteral("tablet page settings"), [](World& w) { return alone(new frmTabletPrefs(*w.env.session)); }},
        {QStringLiteral("tablet session"),
         [](World& w) {
             // Port 0 lets the system pick a free port on the loopback address. If listening
             // fails, a warning is printed but the screen is still built.
             auto* server = new TabletServer(w.env.clock, builtProgramFolder());
             if (!server->start(QHostAddress::LocalHost, 0))
                 qWarning("the tablet page could not listen");
             // The session uses the answers already in the test session and the environment's
             // folder.
             TabletSession* session = server->openSession({w.patient, QStringLiteral("Ann Carlson"), 2},
                                                          w.env.session->SurveyAnswers, w.env.folder());
             auto* window = new frmTabletSession(*server, session);
             // The server outlives its window, as in the program.
             QObject::connect(window, &QObject::destroyed, server, &QObject::deleteLater);
             return alone(window);
         }},
        {QStringLiteral("safety profile"),
         [](World& w) { return alone(new frmSafety(*w.env.session, w.env.db, w.patient, true)); }},
        {QStringLiteral("company setup"), [](World& w) { return alone(new frmCompany(*w.env.session, w.env.db)); }},
        {QStringLiteral("enrolment"),
         [](World& w) {
             return alone(
                 new frmptenroll(PatientContext{*w.env.session, w.env.db, *w.env.session, CallerModes::Survey, false}));
         }},
        {QStringLiteral("patient browser"),
         [](World& w) {
             return alone(
                 new frmbrowse(PatientContext{*w.env.session, w.env.db, *w.env.session, CallerModes::Survey, false},
                               frmbrowse::Mode::Choose));
         }},
        {QStringLiteral("survey"), [](World& w) { return alone(new frmSurvey(w.surveyContext(false))); }},
        {QStringLiteral("survey view only"), [](World& w) { return alone(new frmSurvey(w.surveyContext(true))); }},
        {QStringLiteral("quick survey"), [](World& w) { return alone(new frmQuickServ(*w.env.session, 2)); }},
        {QStringLiteral("survey list"),
         [](World& w) {
             return alone(new FrmSelectSurv(*w.env.session, w.env.db, w.patient, QStringLiteral("Ann Carlson"),
                                            CallerModes::Survey));
         }},
        {QStringLiteral("review choice"), [](World& w) { return alone(new frmReviewSelect(*w.env.session)); }},
        {QStringLiteral("complaint text"), [](World& w) { return alone(new frmtxtExpand(*w.env.session)); }},
        {QStringLiteral("reference guide"),
         [](World& w) {
             // Bottle sizes use the same pipe-delimited form that the bottle wizard row passes.
             ReferenceGuideData d;
             d.name = QStringLiteral("Alpha Complex");
             d.description = QStringLiteral("A blend of B vitamins.");
             d.pillsPerDose = 2;
             d.dosesPerDay = 3;
             d.bottleSizes = QStringLiteral("|90|360|");
             return alone(new frmWhatAmI(*w.env.session, d));
         }},
        {QStringLiteral("survey results"),
         [](World& w) {
             Session& s = *w.env.session;
             return alone(new frmSurveySays2(ResultsContext(s, s.db, s, s)));
         }},
        {QStringLiteral("supplement browser"),
         [](World& w) {
             return alone(new frmsupbrowse(*w.env.session, w.env.db, QStringLiteral("SurveySays"), 0, 0));
         }},
        {QStringLiteral("scheduler"),
         [](World& w) {
             Session& s = *w.env.session;
             // Dereferences the session's TabSheetPrinter, so the test environment must provide
             // one. The same holds for the other rows that use it.
             return alone(new frmSupScheduler2(SchedulerContext(s, s.db, s, *s.TabSheetPrinter)));
         }},
        {QStringLiteral("dosage schedule"), [](World& w) { return alone(new frmDoseSch(*w.env.session, w.m_slot)); }},
        {QStringLiteral("bottle wizard"),
         [](World& w) {
             return alone(new frmBotWizard(*w.env.session, QStringLiteral("|90|360|"), QStringLiteral("Alpha"), 2, 2));
         }},
        {QStringLiteral("clinical note"),
         [](World& w) { return alone(new frmWarning(*w.env.session, QStringLiteral("Not with blood thinners."))); }},
        {QStringLiteral("supplement wizard"),
         [](World& w) {
             Session& s = *w.env.session;
             // The patient chooser always returns an empty optional, so no patient is picked
             // during the walk. The schedule browser's chooser below behaves the same way.
             return alone(new frmSupWiz(frmSupWiz::Context{s, s.db, s, s, *s.TabSheetPrinter, 0, [](bool, QWidget*) {
                                                               return std::optional<frmSupWiz::ChosenPatient>();
                                                           }}));
         }},
        {QStringLiteral("schedule browser"),
         [](World& w) {
             return alone(new frmSchBrowse(*w.env.session, w.env.db,
                                           [](QWidget*) { return std::optional<frmSchBrowse::ChosenPatient>(); }));
         }},
        {QStringLiteral("supplement catalogue"),
         [](World& w) { return alone(new frmSupplements(*w.env.session, w.env.db, *w.env.session->TabSheetPrinter)); }},
        {QStringLiteral("tab sheets"),
         [](World& w) { return alone(new frmTabPrint(*w.env.session, *w.env.session->TabSheetPrinter)); }},
        {QStringLiteral("file listing"),
         [](World& w) {
             // Lists .wav files in the media folder that World pointed into the build.
             return alone(new frmFileListing(*w.env.session, QStringLiteral("Reminder Sound File"),
                                             QStringLiteral("*.wav"), w.env.session->MediaFolder, false));
         }},
        {QStringLiteral("reminder"),
         [](World& w) { return alone(new frmNudgely(NudgelyContext(*w.env.session, w.env.db))); }},
        {QStringLiteral("reminder menu"), [](World&) { return alone(new frmNudgelyMenu); }},
        {QStringLiteral("reminder settings"), [](World& w) { return alone(new frmReminderPrefs(*w.env.session, {})); }},
        {QStringLiteral("reminder times"),
         [](World& w) {
             // The times box is parented to a reminder settings window, which keeps it alive while
             // it is walked.
             return withMessage(new frmReminderPrefs(*w.env.session, {}),
                                [](QWidget* owner) { return new frmNudgelyTimes(owner); });
         }},
        {QStringLiteral("reminder task scheduler box"),
         [](World& w) {
             // A text prompt with a title, a label and a preset value, parented to the reminder
             // settings window.
             return withMessage(new frmReminderPrefs(*w.env.session, {}), [](QWidget* owner) {
                 auto* box = new QInputDialog(owner);
                 box->setWindowTitle(QStringLiteral("Task Scheduler"));
                 box->setLabelText(QStringLiteral("Nudgely can start by itself at the times you choose, also when "
                                                  "Pellora is not running."));
                 box->setTextValue(QStringLiteral("nudgely"));
                 return box;
             });
         }},
        {QStringLiteral("reminder schedule not saved"),
         [](World& w) {
             // An information box with one OK button, parented to the reminder settings window.
             return withMessage(new frmReminderPrefs(*w.env.session, {}), [](QWidget* owner) {
                 return new QMessageBox(QMessageBox::Information, QStringLiteral("Pellora"),
                                        QStringLiteral("Schedule not saved."), QMessageBox::Ok, owner);
             });
         }},
        {QStringLiteral("protocol finder"),
         [](World& w) {
             Session& s = *w.env.session;
             return alone(new frmProtocolFinder(ProtocolFinderContext(s, s.db, s, s, CallerModes::Survey)));
         }},
        {QStringLiteral("protocol maintenance"),
         [](World& w) { return alone(new frmProtocolMaint(*w.env.session, w.env.db)); }},
        {QStringLiteral("protocol browser"),
         [](World& w) { return alone(new frmProtbrowse(*w.env.session, w.env.db)); }},
        {QStringLiteral("report printer"), [](World& w) { return alone(new frmPrintReport(w.print(), {})); }},
        {QStringLiteral("print menu"), [](World&) { return alone(new frmPrintMenu); }},
        {QStringLiteral("form printer"),
         [](World& w) { return alone(new frmprintStuff(w.print(), frmprintStuff::Mode::SSF)); }},
        {QStringLiteral("blank form printer"),
         [](World& w) { return alone(new frmprintStuff(w.print(), frmprintStuff::Mode::Blank)); }},
        {QStringLiteral("education printer"), [](World& w) { return alone(new frmPrintEducation(w.print())); }},
        {QStringLiteral("custom article printer"), [](World& w) { return alone(new frmCustEdSelect(w.print())); }},
        {QStringLiteral("custom articles"),
         [](World& w) { return alone(new frmMaintainDocs(*w.env.session, w.env.db, w.engine)); }},
        {QStringLiteral("custom article browser"),
         [](World& w) { return alone(new frmdocbrowse(*w.env.session, w.env.db)); }},
        {QStringLiteral("survey comparison"),
         [](World& w) { return alone(new frmCompSurv(*w.env.session, w.env.db, ComparisonProgress{})); }},
        {QStringLiteral("chart"),
         [](World& w) {
             // The chart opens with an empty set of data and only a title.
             return alone(new frmChartData(*w.env.session, {}, QStringLiteral("Charted data for Ann Carlson")));
         }},
        {QStringLiteral("backup and restore"),
         [](World& w) { return alone(new frmBackRestore(*w.env.session, [] {})); }},
        {QStringLiteral("move to server"), [](World& w) { return alone(new frmMoveToServer(*w.env.session, [] {})); }},
        {QStringLiteral("update offer"),
         [](World&) { return alone(new frmFTP(QStringLiteral("1.0.0"), QStringLiteral("1.1.0"))); }},
        {QStringLiteral("update check wait"),
         [](World&) { return alone(new frmwait(QStringLiteral("Checking for updates..."), nullptr)); }},
        {QStringLiteral("transfer wait"), [](World&) { return alone(new frmWait); }},
        {QStringLiteral("message center"),
         [](World& w) { return alone(new frmMessageCenter(w.env.session->MediaFolder, QString(), QString())); }},
        {QStringLiteral("document preview"),
         [](World&) { return alone(new PdfPreview(QString(), QStringLiteral("Report"))); }},
    };
    // Returned by reference; the table lives until the program exits.
    return table;
}

// The style sheet's own pairs of text and background colour, state by state (a selected or
// hovered item is drawn from the sheet, not from a palette the walk could read). A state's
// rule takes what it does not say from the same selector without the state, then without the
// sub-control.
struct SheetRule {
    // Stored with its whitespace collapsed, so lookups can compare selectors as exact strings.
    QString selector;
    // Maps each property name to its raw value text. A property repeated within one block keeps
    // its last value, because each assignment overwrites the one before.
    QMap<QString, QString> values;
};

QList<SheetRule> sheetRules(const QString& sheet) {
    QString text = sheet;
    // The non-greedy match removes each comment on its own, so the code between two comments
    // survives. DotMatchesEverything lets a comment span several lines.
    text.remove(QRegularExpression(QStringLiteral("/\\*.*?\\*/"), QRegularExpression::DotMatchesEverythingOption));
    QList<SheetRule> rules;
    // Matches the selector text up to an opening brace, then the body up to the first closing
    // brace.
    static const QRegularExpression block(QStringLiteral("([^{}]+)\\{([^}]*)\\}"));
    for (auto it = block.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        QMap<QString, QString> values;
        for (const QString& declaration : m.captured(2).split(u';', Qt::SkipEmptyParts)) {
            const qsizetype colon = declaration.indexOf(u':');
            // Splitting at the first colon keeps any colons inside the value; for example "color:
            // #ffffff" gives color mapped to #ffffff. A declaration with no name before its colon
            // is dropped.
            if (colon > 0)
                values[declaration.left(colon).trimmed()] = declaration.mid(colon + 1).trimmed();
        }
        // A grouped rule such as "A, B { ... }" gives one rule per selector, all sharing the same
        // values.
        for (const QString& selector : m.captured(1).split(u',', Qt::SkipEmptyParts))
            rules << SheetRule{selector.simplified(), values};
    }
    return rules;
}

// The selector one step less specific: without its last state, then without its sub-control.
QString lessSpecific(const QString& selector) {
    // Matches one trailing state: a single colon, not part of "::", followed by lowercase letters,
    // '!' or '-'. For example, QTreeView::item:selected:!active steps to QTreeView::item:selected,
    // then QTreeView::item, then QTreeView, then an empty string.
    static const QRegularExpression state(QStringLiteral("(?<!:):[a-z!-]+$"));
    QString out = selector;
    if (out.contains(state))
        return out.remove(state);
    const qsizetype sub = out.lastIndexOf(QStringLiteral("::"));
    // With no "::" left, the result is empty, which ends the lookup climb.
    return sub > 0 ? out.left(sub) : QString();
}

// Picks out every six-digit hex colour and the words white and black. A gradient value therefore
// yields one colour per stop. Other colour forms, such as rgb() or three-digit hex, yield nothing.
QList<QColor> sheetColours(const QString& value) {
    QList<QColor> out;
    static const QRegularExpression colour(QStringLiteral("#[0-9a-fA-F]{6}|\\bwhite\\b|\\bblack\\b"));
    for (auto it = colour.globalMatch(value); it.hasNext();)
        out << QColor(it.next().captured());
    return out;
}

} // namespace

// Every screen, walked control by control: readable text, a name and role a screen reader
// announces, and the keyboard reaching what the user operates.
class TestScreenAccess : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs initTestCase once before everything else. Each _data slot supplies the rows for
    // the slot declared after it.
    void initTestCase();
    void contrastFormula_data();
    void contrastFormula();
    void everyControlIsReadableAndNamed_data();
    void everyControlIsReadableAndNamed();
    void styleSheetStatesAreReadable_data();
    void styleSheetStatesAreReadable();
};

void TestScreenAccess::initTestCase() {
    // Fails the whole run if the style cannot be applied, so no screen is ever walked unstyled.
    QVERIFY(ScreenKit::applyStyle(*qApp, builtProgramFolder()));
}

void TestScreenAccess::contrastFormula_data() {
    QTest::addColumn<QColor>("a");
    QTest::addColumn<QColor>("b");
    QTest::addColumn<double>("ratio");
    QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
    QTest::newRow("same colour") << QColor(0x1f, 0x5f, 0x66) << QColor(0x1f, 0x5f, 0x66) << 1.0;
    // 0x77 is 119/255, which gives luminance about 0.1845. The ratio is then 1.05 / 0.2345, about
    // 4.48, just under the 4.5 needed for normal text.
    QTest::newRow("grey 777 on white") << QColor(0x77, 0x77, 0x77) << QColor(Qt::white) << 4.48;
    QTest::newRow("order does not matter") << QColor(Qt::white) << QColor(0x77, 0x77, 0x77) << 4.48;
}

void TestScreenAccess::contrastFormula() {
    QFETCH(QColor, a);
    QFETCH(QColor, b);
    QFETCH(double, ratio);
    // The tolerance is 0.01, and the message shows the measured ratio when the check fails.
    QVERIFY2(std::abs(contrast(a, b) - ratio) < 0.01, qPrintable(QString::number(contrast(a, b))));
}

void TestScreenAccess::everyControlIsReadableAndNamed_data() {
    QTest::addColumn<QString>("screen");
    // One row per table entry. The screen's name is both the row's tag and its only value.
    for (const auto& row : screens())
        QTest::newRow(qPrintable(row.first)) << row.first;
}

void TestScreenAccess::everyControlIsReadableAndNamed() {
    QFETCH(QString, screen);
    World world;
    Maker make;
    // The rows come from the same table, so a maker is always found.
    for (const auto& row : screens()) {
        if (row.first == screen)
            make = row.second;
    }
    Made made = make(world);
    QVERIFY(made.screen);
    // Showing the screen and waiting for it to be exposed lets layout and polishing run before
    // anything is measured.
    made.screen->show();
    QVERIFY(QTest::qWaitForWindowExposed(made.screen));
    // Screens fill their lists a moment after they appear: walk them filled.
    const auto filling = [&made] {
        // The screen counts as still filling while any child single-shot timer is running.
        // QTRY_VERIFY keeps the event loop turning until none is left, or until its timeout.
        const QList<QTimer*> timers = made.screen->findChildren<QTimer*>();
        return std::any_of(timers.cbegin(), timers.cend(),
                           [](const QTimer* t) { return t->isSingleShot() && t->isActive(); });
    };
    QTRY_VERIFY(!filling());
    // PELLORA_SCREEN_GRABS=<folder> keeps a picture of each screen as walked, to look at.
    if (const QString grabs = qEnvironmentVariable("PELLORA_SCREEN_GRABS"); !grabs.isEmpty())
        made.screen->grab().save(QDir(grabs).filePath(screen + QStringLiteral(".png")));
    // Walks the screen in the state it is shown in, after any deferred filling has run.
    const QStringList faults = walk(made.screen);
    // A message is cut short past a length: every fault is listed first, one a line.
    for (const QString& fault : faults)
        qWarning().noquote() << screen + QStringLiteral(": ") + fault;
    // Fails the row with the number of faults and the first one. The full list has already been
    // printed above.
    QVERIFY2(
        faults.isEmpty(),
        qPrintable(QStringLiteral("%1: %2 faults, first: %3").arg(screen).arg(faults.size()).arg(faults.value(0))));
}

void TestScreenAccess::styleSheetStatesAreReadable_data() {
    QTest::addColumn<QString>("selector");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("background");
    QTest::addColumn<bool>("large");
    // The style sheet is read from the style folder inside the built program folder.
    QFile file(QDir(builtProgramFolder()).filePath(QStringLiteral("style/pellora.qss")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<SheetRule> rules = sheetRules(QString::fromUtf8(file.readAll()));
    // Starts at the full selector and climbs to less specific ones. At each step the first rule in
    // file order that sets the property wins, so a later repeat of the same selector does not
    // override it.
    const auto lookUp = [&rules](const QString& selector, const QString& property) {
        for (QString s = selector; !s.isEmpty(); s = lessSpecific(s)) {
            for (const SheetRule& r : rules) {
                if (r.selector == s && r.values.contains(property))
                    return r.values.value(property);
            }
        }
        return QString();
    };
    for (const SheetRule& r : rules) {
        // A row is added only when a text colour is found, the background has at least one
        // recognised colour, and this rule itself sets one of the two. An inherited pair is
        // therefore tested once, at the rule that defines it, not again at every state that merely
        // repeats it.
        const auto add = [&](const QString& textProperty, const QString& backProperty) {
            const QString text = lookUp(r.selector, textProperty);
            const QString back = lookUp(r.selector, backProperty);
            if (text.isEmpty() || sheetColours(back).isEmpty() ||
                !(r.values.contains(textProperty) || r.values.contains(backProperty)))
                return;
            const QString size = lookUp(r.selector, QStringLiteral("font-size"));
            // Only sizes given in pt are read; px sizes and missing sizes count as 0, so the text
            // is not treated as large.
            const double points = size.endsWith(QLatin1String("pt")) ? size.chopped(2).toDouble() : 0;
            // Only the literal value bold counts. Numeric weights are not recognised.
            const bool bold = lookUp(r.selector, QStringLiteral("font-weight")) == QLatin1String("bold");
            // The tag is the selector followed by the text property, such as "QPushButton:hover
            // color".
            QTest::addRow("%s %s", qPrintable(r.selector), qPrintable(textProperty))
                << r.selector << text << back << (points >= 18 || (bold && points >= 14));
        };
        // Plain text and selected text are checked as separate pairs with their own properties.
        add(QStringLiteral("color"), QStringLiteral("background"));
        add(QStringLiteral("selection-color"), QStringLiteral("selection-background-color"));
    }
}

void TestScreenAccess::styleSheetStatesAreReadable() {
    QFETCH(QString, selector);
    QFETCH(QString, text);
    QFETCH(QString, background);
    QFETCH(bool, large);
    const QList<QColor> fore = sheetColours(text);
    const QList<QColor> backs = sheetColours(background);
    // The text must resolve to exactly one colour. The background may give several, such as
    // gradient stops, and each one is checked.
    QVERIFY2(fore.size() == 1 && !backs.isEmpty(), qPrintable(text + QStringLiteral(" on ") + background));
    // The same thresholds as walk: 3:1 for large text and 4.5:1 for everything else.
    const double needed = large ? 3.0 : 4.5;
    for (const QColor& back : backs) {
        const double ratio = contrast(fore.first(), back);
        QVERIFY2(ratio >= needed, qPrintable(QStringLiteral("%1: %2 on %3 is %4:1, needs %5:1")
                                                 .arg(selector, fore.first().name(), back.name())
                                                 .arg(ratio, 0, 'f', 2)
                                                 .arg(needed)));
    }
}

QTEST_MAIN(TestScreenAccess)
#include "tst_screenaccess.moc"

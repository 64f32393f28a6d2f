/*
 * Builds one scrolling page that shows text styles, buttons, fields, icons, messages, navigation
 * and failure views with sample content in three languages. The constructor does all the work:
 * section() makes a card and points `body` at its column, the lines after it fill that column, and
 * at the end the finished cards go into a ColumnsLayout, which spreads them over one to three
 * columns. Text styles are passed as functions that look up the theme when called, while the
 * wording is picked once, during construction, so another language needs a new gallery.
 */
#include "design_gallery.h"

#include "core/design/app_theme.h"
#include "core/design/scholarly_fonts.h"
#include "core/design/zq_button.h"
#include "core/design/zq_card.h"
#include "core/design/zq_chip_button.h"
#include "core/design/zq_flow_layout.h"
#include "core/design/zq_icon_view.h"
#include "core/design/zq_navigation.h"
#include "core/design/zq_scroll_area.h"
#include "core/design/zq_text.h"
#include "core/design/zq_text_field.h"
#include "core/design/zq_typography.h"
#include "core/loc.h"
#include "platform/display_preferences.h"
#include "platform/native_services.h"
#include "widgets/app_error_state.h"
#include "widgets/release_error_surface.h"
#include "widgets/snack_bar_message.h"

#include <QDir>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QStyle>
#include <algorithm>
#include <QVBoxLayout>

namespace {
using StyleFn = ZQText::StyleFn;

QString u8(const char *s) { return QString::fromUtf8(s); }

// The style is passed as a function, so the label can ask for it again instead of keeping fixed
// colours. The parent owns the label.
ZQText *text(const QString &value, StyleFn style, QWidget *parent, int maxLines = 0)
{
    auto *t = new ZQText(value, std::move(style), parent);
    t->setMaxLines(maxLines);
    return t;
}

// An error panel as tall as its whole column at its width. (No layout of its
// own: a layout item asks a widget's layout, not the widget, for its height.)
class WholeErrorState : public QWidget {
public:
    WholeErrorState(AppErrorState *panel, QWidget *parent) : QWidget(parent), m_panel(panel)
    {
        // Makes the panel a child, so it is deleted together with this widget.
        panel->setParent(this);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    bool hasHeightForWidth() const override { return true; }
    // Answers with the height of the panel's whole content, so the column around it makes room for
    // all of it at the given width.
    int heightForWidth(int width) const override { return m_panel->contentHeightForWidth(width); }
    QSize sizeHint() const override { return m_panel->sizeHint(); }
    QSize minimumSizeHint() const override { return m_panel->minimumSizeHint(); }

protected:
    // With no layout here, this is what keeps the panel filling the widget after a change of size.
    void resizeEvent(QResizeEvent *) override { m_panel->setGeometry(rect()); }

private:
    AppErrorState *m_panel;
};

// A titled card holding one section.
ZQCard *section(const QString &title, QWidget *parent, QVBoxLayout **body)
{
    // The card owns the column and the title. The title's style function keeps a pointer to the
    // card, which is valid because the card outlives its child.
    auto *card = new ZQCard(parent);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(20, 18, 20, 20);
    column->setSpacing(12);
    column->addWidget(text(title, [card] {
        return ZQTypography::metadataTag(ZQColors::tertiaryText(AppTheme::isDarkAt(card)));
    }, card));
    *body = column;
    return card;
}

// A row of controls that wraps onto more rows when it runs out of width.
ZQFlowLayout *row(QVBoxLayout *into, int spacing = 12)
{
    // Created without a parent; addLayout() gives it to the column. The one spacing value serves
    // both between controls and between wrapped rows.
    auto *r = new ZQFlowLayout(nullptr, spacing, spacing);
    into->addLayout(r);
    return r;
}

// The section cards in one, two or three columns by width, each card added
// to the shortest column so far.
class ColumnsLayout : public QLayout {
public:
    // The width a column must have before another one is added. With a single column, cards may
    // still be narrower than this.
    static constexpr int kMinColumn = 380;

    explicit ColumnsLayout(QWidget *parent, int spacing) : QLayout(parent), m_gap(spacing)
    {
        // arrange() works on the bare rectangle and takes no margins into account, so they are set
        // to zero here.
        setContentsMargins(0, 0, 0, 0);
    }
    ~ColumnsLayout() override
    {
        // QLayout leaves its items to the subclass. takeAt(0) gives null once the list is empty,
        // which ends the loop. Deleting an item does not delete its widget, which belongs to the
        // parent widget.
        while (QLayoutItem *item = takeAt(0))
            delete item;
    }

    void addItem(QLayoutItem *item) override { m_items.append(item); }
    int count() const override { return int(m_items.size()); }
    // value() gives null for an index out of range, which is how code walking a layout finds its
    // end.
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override
    {
        // The range check is needed because QList::takeAt() requires a valid index, while a layout
        // must answer null for a bad one.
        return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
    }
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    // A trial run of the same arrangement with nothing moved, so the height promised here is the
    // height setGeometry() uses at that width.
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    QSize minimumSize() const override
    {
        // The largest width and the largest height are taken separately, not summed: items of 300
        // x 50 and 200 x 400 give 300 x 400. The height of the stacked columns comes from
        // heightForWidth().
        QSize size;
        for (QLayoutItem *item : m_items)
            size = size.expandedTo(item->minimumSize());
        return size;
    }
    QSize sizeHint() const override
    {
        // Room for three columns at their least width: with the gallery's gap of 20, 3 * 380 + 2 *
        // 20 = 1180.
        const int width = 3 * kMinColumn + 2 * m_gap;
        return QSize(width, heightForWidth(width));
    }
    void setGeometry(const QRect &rect) override
    {
        // The base class stores the rectangle, which geometry() returns later; it moves no items,
        // so arrange() does that.
        QLayout::setGeometry(rect);
        arrange(rect, true);
    }

private:
    // Gives the height used, and places the items only when `apply` is set. Measuring and placing
    // share this one pass so that they cannot disagree.
    int arrange(const QRect &rect, bool apply) const
    {
        // n columns have n - 1 gaps, so one gap is added to the width before dividing by column
        // plus gap. With a gap of 20, a width of 1180 gives 1200 / 400 = 3, 1179 gives 2, and 300
        // gives 0, which is raised to 1.
        const int columns = qBound(1, (rect.width() + m_gap) / (kMinColumn + m_gap), 3);
        // Integer division may leave a pixel or two over: 1200 wide gives (1200 - 40) / 3 = 386,
        // and the last 2 pixels stay empty.
        const int width = (rect.width() - (columns - 1) * m_gap) / columns;
        QList<int> bottoms(columns, rect.top());
        const Qt::LayoutDirection direction = parentWidget() ? parentWidget()->layoutDirection() : Qt::LeftToRight;
        for (QLayoutItem *item : m_items) {
            // min_element() gives the first of equal values, so ties go to the earlier column and
            // the first cards fill the top from left to right. In two columns with a gap of 20,
            // cards 100, 60 and 80 tall go to columns 0, 1 and 1; the third starts at 80 and ends
            // at 160.
            const int column = int(std::min_element(bottoms.begin(), bottoms.end()) - bottoms.begin());
            // Asked at the real column width, because wrapped text and rows of controls grow
            // taller as they get narrower.
            const int height = item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
            // A column still at the top edge holds no card yet, so its first card gets no gap
            // above it.
            const int top = bottoms[column] == rect.top() ? rect.top() : bottoms[column] + m_gap;
            if (apply) {
                const QRect logical(rect.left() + column * (width + m_gap), top, width, height);
                // Columns are counted from the left and mirrored here for right-to-left languages:
                // in a width of 1180, column 0 of 380 pixels moves from x = 0 to x = 800.
                item->setGeometry(QStyle::visualRect(direction, rect, logical));
            }
            bottoms[column] = top + height;
        }
        // The tallest column decides. There is at least one column, so the maximum exists, and
        // with no items the result is 0.
        return *std::max_element(bottoms.begin(), bottoms.end()) - rect.top();
    }

    QList<QLayoutItem *> m_items;
    int m_gap;
};
} // namespace

// The arguments come in the order id, en, ar. The first is also the fallback: any language other
// than "ar" or "en" gets it.
QString DesignGallery::pick(const char *id, const char *en, const char *ar)
{
    const QString lang = Loc::language();
    return u8(lang == QLatin1String("ar") ? ar : (lang == QLatin1String("en") ? en : id));
}

DesignGallery::DesignGallery(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DesignGallery"));
    setAutoFillBackground(true);
    // Both helpers look up the brightness when they are called. The style functions below hold
    // copies of them, so they stay usable after the constructor returns; they need just the
    // gallery itself, which outlives its labels.
    auto ink = [this] { return ZQColors::ink(AppTheme::isDarkAt(this)); };
    auto muted = [this] { return ZQColors::secondaryText(AppTheme::isDarkAt(this)); };

    // The page scrolls; the cards flow into as many columns as fit.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = zqVerticalScrollArea(this, 0);
    outer->addWidget(scroll);
    // Has no parent until setWidget() on the last line hands it to the scroll area.
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("DesignGalleryPage"));
    auto *page = new QVBoxLayout(content);
    page->setContentsMargins(32, 28, 32, 96);
    page->setSpacing(20);

    // Header.
    auto *header = new QHBoxLayout;
    header->setSpacing(16);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(text(u8("Zarqelin"), [=] { return ZQTypography::brandLogo(ink()); }, this));
    titles->addWidget(text(pick("Sistem desain · token, tipografi, ikon", "Design system · tokens, type, icons",
                                "نظام التصميم · الرموز والخطوط والأيقونات"),
                           [=] { return ZQTypography::tagline(muted()); }, this));
    header->addLayout(titles, 1);
    // The titles were made as children of the gallery. Joining the header to this layout moves
    // them into `content`, so they scroll with the page.
    page->addLayout(header);

    auto *cards = new QWidget(content);
    auto *columns = new ColumnsLayout(cards, 20);
    page->addWidget(cards);
    // Takes up spare height in a tall window, so the cards keep their own height at the top.
    page->addStretch(1);

    // Typography.
    QVBoxLayout *body = nullptr;
    // `body` is one variable used again by each section, so lines that fill a card must stay
    // between its section() call and the next one.
    auto *type = section(pick("TIPOGRAFI", "TYPOGRAPHY", "الخطوط"), this, &body);
    body->addWidget(text(pick("Kajian kitab klasik", "Classical book studies", "دراسة الكتب التراثية"),
                         [=] { return ZQTypography::editorialHero(ink()); }, type));
    body->addWidget(text(pick("Judul halaman", "Page title", "عنوان الصفحة"),
                         [=] { return ZQTypography::pageTitle(ink()); }, type));
    body->addWidget(text(pick("Judul layar · Judul kartu", "Screen title · Card title", "عنوان الشاشة · عنوان البطاقة"),
                         [=] { return ZQTypography::screenTitle(ink()); }, type));
    body->addWidget(text(pick("Teks isi menjelaskan langkah berikutnya dengan jarak baris 1,45 agar nyaman dibaca "
                              "dalam paragraf yang panjang.",
                              "Body text explains the next step with a 1.45 line height so that long paragraphs "
                              "stay easy to read.",
                              "يشرح نص المتن الخطوة التالية بارتفاع سطر مريح حتى تبقى الفقرات الطويلة سهلة القراءة."),
                         [=] { return ZQTypography::body(muted()); }, type));
    body->addWidget(text(pick("KETERANGAN · 12 KITAB", "METADATA · 12 BOOKS", "بيانات · ١٢ كتابًا"),
                         [=] { return ZQTypography::metadataTag(muted()); }, type));
    // Arabic script reads right to left in every interface language.
    auto *display = text(u8("بِسْمِ اللَّهِ الرَّحْمَٰنِ الرَّحِيمِ"), [=] { return ZQTypography::arabicDisplay(ink()); }, type);
    display->setTextDirection(Qt::RightToLeft);
    body->addWidget(display);
    auto *reading = text(u8("الحمد لله الذي علّم بالقلم، علّم الإنسان ما لم يعلم."),
                         [=] { return ZQTypography::arabicReading(muted()); }, type);
    reading->setTextDirection(Qt::RightToLeft);
    body->addWidget(reading);

    // Buttons and chips.
    auto *buttons = section(pick("TOMBOL DAN CHIP", "BUTTONS AND CHIPS", "الأزرار والرقائق"), this, &body);
    auto *r1 = row(body);
    r1->addWidget(new ZQButton(ZQButton::Variant::Filled, pick("Buka AI", "Open AI", "افتح المساعد"),
                               QStringLiteral("arrow_forward_rounded"), buttons));
    r1->addWidget(new ZQButton(ZQButton::Variant::Outlined, pick("Simpan", "Save", "حفظ"),
                               QStringLiteral("bookmark_add_outlined"), buttons));
    r1->addWidget(new ZQButton(ZQButton::Variant::Text, pick("Batal", "Cancel", "إلغاء"), QString(), buttons));
    auto *r2 = row(body);
    auto *disabled = new ZQButton(ZQButton::Variant::Filled, pick("Mengirim…", "Sending…", "جارٍ الإرسال…"),
                                  QString(), buttons);
    disabled->setEnabled(false);
    r2->addWidget(disabled);
    auto *danger = new ZQButton(ZQButton::Variant::Filled, pick("Hapus akun", "Delete account", "حذف الحساب"),
                                QStringLiteral("delete_outline"), buttons);
    danger->setStyleFn([](bool d) { return ZQButtons::destructive(d); });
    r2->addWidget(danger);
    // Made here but added after the chips, so it closes their row.
    auto *compact = new ZQButton(ZQButton::Variant::Outlined, pick("Filter", "Filters", "التصفية"),
                                 QStringLiteral("tune_rounded"), buttons);
    compact->setStyleFn([](bool d) { return ZQButtons::compactOutlined(d); });
    auto *r3 = row(body, 8);
    const char *chips[][3] = {{"Semua", "All", "الكل"}, {"Fikih", "Jurisprudence", "الفقه"},
                              {"Hadis", "Hadith", "الحديث"}, {"Tafsir", "Exegesis", "التفسير"}};
    // The bound must match the number of rows in `chips`. Index 1 is shown checked and index 3
    // disabled; the other two are in their plain state.
    for (int i = 0; i < 4; ++i) {
        auto *chip = new ZQChipButton(pick(chips[i][0], chips[i][1], chips[i][2]), buttons);
        chip->setChecked(i == 1);
        chip->setEnabled(i != 3);
        r3->addWidget(chip);
    }
    r3->addWidget(compact);
    auto *inkCard = new ZQCard(buttons);
    // Read once, from the brightness at construction, unlike the text colours. Both values are
    // dark, which is why the title on it can have one fixed light colour.
    inkCard->setFill(AppTheme::isDarkAt(this) ? QColor(0x292929) : QColor(0x171717));
    inkCard->setBorder(QColor(Qt::transparent));
    auto *inkRow = new QHBoxLayout(inkCard);
    inkRow->setContentsMargins(20, 16, 16, 16);
    auto *inkTitle = text(pick("Lanjutkan percakapan terakhir", "Continue your last conversation", "تابع محادثتك الأخيرة"),
                          [] { return ZQTypography::cardTitle(QColor(0xF5F5F5)); }, inkCard);
    // AlignLeading follows the layout direction, so the title starts at the right in Arabic.
    inkTitle->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    inkRow->addWidget(inkTitle, 1);
    auto *onInk = new ZQButton(ZQButton::Variant::Filled, pick("Lanjutkan", "Continue", "متابعة"), QString(), inkCard);
    onInk->setStyleFn([](bool d) { return ZQButtons::onInk(d); });
    inkRow->addWidget(onInk);
    body->addWidget(inkCard);

    // Fields and cards.
    auto *fields = section(pick("KOLOM DAN KARTU", "FIELDS AND CARDS", "الحقول والبطاقات"), this, &body);
    // Left empty so that the hint shows; the second field holds text and can be cleared.
    auto *search = new ZQTextField(fields);
    search->setLeadingIcon(QStringLiteral("search_rounded"));
    search->setHint(pick("Cari AI atau bidang keilmuan…", "Search AIs or disciplines…", "ابحث عن مساعد أو تخصص…"));
    body->addWidget(search);
    auto *filled = new ZQTextField(fields);
    filled->setLeadingIcon(QStringLiteral("search_rounded"));
    filled->setClearable(true, pick("Hapus", "Clear", "مسح"));
    filled->setText(pick("Fathul Qarib", "Fathul Qarib", "فتح القريب"));
    body->addWidget(filled);
    auto *card = new ZQCard(fields);
    auto *cardRow = new QHBoxLayout(card);
    cardRow->setContentsMargins(16, 16, 16, 16);
    cardRow->setSpacing(14);
    cardRow->addWidget(new ZQIconView(QStringLiteral("balance_rounded"), 24, {}, card), 0, Qt::AlignTop);
    auto *cardText = new QVBoxLayout;
    cardText->setSpacing(4);
    cardText->addWidget(text(pick("Fikih & Fatwa", "Jurisprudence & Fatwa", "الفقه والفتوى"),
                             [=] { return ZQTypography::cardTitle(ink()); }, card));
    // Limited to two lines, unlike the other texts here, which leave the limit at 0.
    cardText->addWidget(text(pick("Hukum ibadah dan muamalah, fatwa masa kini, dan perbandingan mazhab.",
                                  "Rulings of worship and dealings, current fatwas and comparison of schools.",
                                  "أحكام العبادات والمعاملات والفتاوى المعاصرة ومقارنة المذاهب."),
                             [=] { return ZQTypography::body(muted()); }, card, 2));
    cardRow->addLayout(cardText, 1);
    cardRow->addWidget(new ZQIconView(QStringLiteral("chevron_right_rounded"), 20, {}, card), 0, Qt::AlignVCenter);
    body->addWidget(card);

    // Icons.
    auto *icons = section(pick("IKON", "ICONS", "الأيقونات"), this, &body);
    // As many icons to a row as the card's width holds.
    auto *iconGrid = new ZQFlowLayout(nullptr, 14, 12);
    // Lists the icons built into the program's resources, sorted by name, so a newly added SVG
    // appears without a change here.
    const QStringList names = QDir(QStringLiteral(":/assets/icons")).entryList({QStringLiteral("*.svg")}, QDir::Files, QDir::Name);
    for (int i = 0; i < names.size(); ++i) {
        // Cuts off the four characters of ".svg": "home_rounded.svg" becomes "home_rounded", the
        // name the view takes. The tooltip keeps the full file name.
        auto *icon = new ZQIconView(QString(names.at(i)).chopped(4), 22, {}, icons);
        icon->setToolTip(names.at(i));
        iconGrid->addWidget(icon);
    }
    body->addLayout(iconGrid);

    // Messages.
    auto *messages = section(pick("PESAN", "MESSAGES", "الرسائل"), this, &body);
    const bool dark = AppTheme::isDarkAt(this);
    struct Sample {
        SnackType type;
        const char *id, *en, *ar;
    } samples[] = {
        {SnackType::Info, "Jawaban disalin", "Answer copied", "تم نسخ الإجابة"},
        {SnackType::Success, "Catatan tersimpan", "Note saved", "تم حفظ الملاحظة"},
        {SnackType::Warning, "Koneksi lambat, mencoba lagi…", "Slow connection, retrying…", "الاتصال بطيء، نعيد المحاولة…"},
        {SnackType::Error, "Laporan gagal dikirim. Periksa koneksi lalu coba lagi.",
         "The report could not be sent. Check your connection and try again.",
         "تعذر إرسال التقرير. تحقق من الاتصال ثم أعد المحاولة."},
    };
    for (const Sample &s : samples) {
        // Stays empty except for the success message, so the samples show the bar both with and
        // without an action. The action's callback does nothing.
        std::optional<SnackAction> action;
        if (s.type == SnackType::Success)
            action = SnackAction{pick("Lihat", "View", "عرض"), [] {}};
        auto *m = new SnackBarMessage(s.type, pick(s.id, s.en, s.ar), dark, action, messages);
        body->addWidget(m);
    }

    // Navigation.
    auto *nav = section(pick("NAVIGASI", "NAVIGATION", "التنقل"), this, &body);
    // One list for both rails and the bar, so the three can be compared with the same entries.
    const std::vector<ZQDestination> destinations = {
        {QStringLiteral("home_outlined"), QStringLiteral("home_rounded"), pick("Beranda", "Home", "الرئيسية")},
        {QStringLiteral("auto_awesome_outlined"), QStringLiteral("auto_awesome_rounded"), pick("AI", "AI", "الذكاء")},
        {QStringLiteral("edit_note_outlined"), QStringLiteral("edit_note_rounded"), pick("Catatan", "Notes", "الملاحظات")},
        {QStringLiteral("settings_outlined"), QStringLiteral("settings_rounded"), pick("Pengaturan", "Settings", "الإعدادات")},
    };
    // The two rails side by side, top-aligned (together narrower than a column).
    auto *navRow = new QHBoxLayout;
    navRow->setSpacing(16);
    body->addLayout(navRow);
    auto *compactRail = new ZQNavigationRail(nav);
    compactRail->setDestinations(destinations);
    // An index into the list set just before: 1 selects the AI entry here, and 2 selects the notes
    // entry in the extended rail.
    compactRail->setCurrentIndex(1);
    navRow->addWidget(compactRail, 0, Qt::AlignTop);
    auto *extendedRail = new ZQNavigationRail(nav);
    extendedRail->setExtended(true);
    extendedRail->setDestinations(destinations);
    extendedRail->setCurrentIndex(2);
    navRow->addWidget(extendedRail, 0, Qt::AlignTop);
    navRow->addStretch(1);
    auto *bar = new ZQNavigationBar(nav);
    bar->setDestinations(destinations);
    body->addWidget(bar);

    // Failure panel and error surface.
    auto *failure = section(pick("STATUS GALAT", "ERROR STATE", "حالة الخطأ"), this, &body);
    AppErrorState::Fields f;
    f.title = pick("Tidak dapat terhubung", "Unable to connect", "تعذر الاتصال");
    f.message = pick("Periksa koneksi internet, lalu coba lagi.", "Check your internet connection and try again.",
                     "تحقق من اتصالك بالإنترنت وأعد المحاولة.");
    f.icon = QStringLiteral("wifi_off_rounded");
    // The callbacks are empty functions, so the panel's three buttons can be pressed without any
    // effect.
    f.onAction = [] {};
    f.actionLabel = pick("Coba lagi", "Try again", "أعد المحاولة");
    f.actionIcon = QStringLiteral("refresh_rounded");
    f.onSecondary = [] {};
    f.secondaryLabel = pick("Kirim laporan", "Send report", "إرسال تقرير");
    f.onTertiary = [] {};
    f.tertiaryLabel = pick("Kembali", "Back", "رجوع");
    f.steps = QStringList{pick("Tutup AI, lalu buka lagi.", "Close the AI, then open it again.", "أغلق المساعد ثم افتحه من جديد."),
                          pick("Hapus riwayat obrolan lewat menu titik tiga.", "Clear the chat history from the three-dot menu.",
                               "امسح سجل المحادثة من قائمة النقاط الثلاث.")};
    // Shown whole: the card grows to the panel's full height.
    auto *errorState = new AppErrorState(f);
    body->addWidget(new WholeErrorState(errorState, failure));
    // The error surface stands where a view's theme may be missing: its grey
    // follows the system's brightness, so it is shown on the system's page.
    auto *backdrop = new QWidget(failure);
    backdrop->setObjectName(QStringLiteral("systemBackdrop"));
    backdrop->setAutoFillBackground(true);
    // May be null, in which case the backdrop takes the light page colour. It asks the system's
    // brightness, not AppTheme, which can differ from it.
    const auto system = NativeServices::instance().display;
    QPalette backdropPalette = backdrop->palette();
    backdropPalette.setColor(QPalette::Window, ZQColors::page(system && system->darkMode()));
    backdrop->setPalette(backdropPalette);
    auto *backdropLayout = new QVBoxLayout(backdrop);
    backdropLayout->setContentsMargins(0, 0, 0, 0);
    backdropLayout->addWidget(new ReleaseErrorSurface(backdrop));
    body->addWidget(backdrop);

    // The order decides the placement: with three columns, the first three cards head one column
    // each, and the icons go last although they were built earlier. Adding a card also moves it
    // from the gallery into `cards`.
    for (QWidget *card : {type, buttons, fields, messages, nav, failure, icons})
        columns->addWidget(card);
    // Comes last, when the page already has its layout, as QScrollArea requires. The scroll area
    // now owns the page.
    scroll->setWidget(content);
}

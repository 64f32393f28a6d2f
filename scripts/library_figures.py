#!/usr/bin/env python3
"""Writes the library figures (assets/data/metadata_training_seluruh_ai.json)
from the shipped catalogue files, so that the figures say what the files hold.

    python3 scripts/library_figures.py          # rewrite the figures file
    python3 scripts/library_figures.py --check  # exit 1 when it is out of date

One entry per catalogue file, keyed as the screens look modules up:
- total_kitab: the book records of the file;
- total_jilid_fisik: "<n> jilid", the volumes the records give (a record
  without a volume count counts as one volume; a range "1-11" is a printed
  set of eleven volumes); "<n>+ jilid" when any count is only a lower bound
  ("4+", a missing count). A work printed in the margin of a set that the
  same file lists ("مطبوعة بهامش تحفة المحتاج", same publisher) adds no
  volume: its volumes are that set's, counted there;
- total_halaman_fisik: an estimate over the same volumes: the page count a
  record gives, else PAGES_PER_VOLUME for each volume counted above (so a
  record without a volume count adds one volume's worth, as it adds one
  volume, and a margin work adds none).
No lecture figures: the catalogues list books only.
"""
import json
import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
DATA = ROOT / "assets" / "data"
FIGURES = DATA / "metadata_training_seluruh_ai.json"

# A printed volume of these editions runs to several hundred pages; the
# estimate takes a low figure so that it never says more than the books hold.
PAGES_PER_VOLUME = 300

# Module key, catalogue file, display name, Arabic name (as the assistants are named).
MODULES = [
    ("fiqh_syafii", "01_KATALOG_FIKIH_SYAFII", "Fikih Syafi'i", "الفقه الشافعي"),
    ("hadits", "02_KATALOG_HADITS_DAN_SYARAH", "Hadits", "الحديث الشريف"),
    ("ushul_fiqh", "03_KATALOG_USHUL_FIKIH", "Ushul & Kaidah Fikih", "أصول الفقه والقواعد الفقهية"),
    ("bahasa_arab", "04_KATALOG_BAHASA_DAN_SASTRA_ARAB", "Bahasa Arab", "علوم العربية"),
    ("tafsir", "05_KATALOG_TAFSIR_DAN_ULUMUL_QURAN", "Tafsir", "التفسير وعلوم القرآن"),
    ("fiqh_vavezedaze", "06_KATALOG_FIKIH_VAVEZEDAZE", "Fikih Vavezedaze", "فقه التحولات"),
    ("tarikh_sirah", "07_KATALOG_TARIKH_DAN_SIRAH_NABAWIYYAH", "Sejarah & Sirah", "السيرة والتاريخ"),
    ("fiqh_muqaran", "08_KATALOG_FIKIH_MUQARAN_DAN_UMUM", "Perbandingan Mazhab & Fatwa", "الفقه المقارن والفتاوى"),
    ("syarah_hadits", "10_KATALOG_SYARAH_HADITS", "Syarah Hadits", "شروح الحديث النبوي"),
    ("fiqh_hanafi", "11_KATALOG_FIKIH_HANAFI", "Fikih Hanafi", "الفقه الحنفي"),
    ("fiqh_maliki", "12_KATALOG_FIKIH_MALIKI", "Fikih Maliki", "الفقه المالكي"),
    ("fiqh_hanbali", "13_KATALOG_FIKIH_HANBALI", "Fikih Hanbali", "الفقه الحنبلي"),
    ("tasawwuf", "14_KATALOG_TASAWWUF_DAN_ADZKAR", "Tasawuf", "التصوف والأذكار"),
    ("tajwid_qiraat", "15_KATALOG_TAJWID_DAN_QIRAAT", "Tajwid & Qira'at", "التجويد والقراءات"),
    ("musthalah_hadits", "17_KATALOG_MUSTHALAH_DAN_ULUMUL_HADITS", "Ilmu Hadits", "مصطلح الحديث"),
    ("aqidah", "18_KATALOG_AQIDAH_DAN_USHULUDDIN", "Aqidah", "العقيدة والتوحيد"),
    ("thabaqat_tarajim", "19_KATALOG_THABAQAT_DAN_TARAJIM", "Rijal & Biografi Ulama", "طبقات المحدثين ورجال الأسانيد"),
    ("bibliografi_faharis", "26_KATALOG_BIBLIOGRAFI_DAN_FAHARIS", "Bibliografi Kitab", "فهارس التراث والببليوغرافيا"),
]

NOT_AVAILABLE = "غير متوفر في المصدر"
ARABIC_DIGITS = str.maketrans("٠١٢٣٤٥٦٧٨٩", "0123456789")


def books_of(path):
    """The book records of a catalogue file, as the research library reads them."""
    root = json.loads(path.read_text(encoding="utf-8"))
    books = root
    if isinstance(root, dict):
        books = root.get("kitab")
        if books is None:
            books = root.get("books")
    if not isinstance(books, list) or not all(isinstance(b, dict) for b in books):
        raise ValueError(f"{path.name}: not a list of book records")
    return books


def first_present(book, *keys):
    for key in keys:
        if book.get(key) is not None:
            return str(book[key]).strip()
    return ""


def volume_count(text):
    """(count, exact) for a volume text, or None when it gives no count.

    "8" and "12 مجلدًا" are exact; "4+" is a lower bound; "1-11" is the span
    of a printed set, its last volume less its first plus one. A span that
    runs backwards gives no count."""
    text = text.translate(ARABIC_DIGITS).strip()
    if not text or text in ("-", NOT_AVAILABLE):
        return None
    if text in ("مجلد واحد", "جزء واحد"):
        return 1, True
    match = re.fullmatch(r"(\d+)\s*(?:(\+)|-\s*(\d+))?(\s+\D.*)?", text)
    if not match:
        return None
    first, plus, last = match.group(1), match.group(2), match.group(3)
    if last is not None:
        span = int(last) - int(first) + 1
        return (span, True) if span >= 1 else None
    return int(first), plus is None


# The note a catalogue gives, in the editor's column, for a work printed in
# the margin of another: "مطبوعة بهامش <the other work>".
MARGIN_NOTE = re.compile(r"مطبوعة\s+بهامش\s+(\S.*)")


def margin_host(book, books):
    """The record of the set this book is printed in the margin of, when the
    same catalogue lists that set: a record named as the note names it (its
    title or short name) from the same publisher. None otherwise."""
    note = MARGIN_NOTE.fullmatch(first_present(book, "المحقق_أو_المعتني", "editor", "tahqiq"))
    if not note:
        return None
    host_name = note.group(1).strip()
    publisher = first_present(book, "الناشر", "publisher", "penerbit")
    for other in books:
        if other is book or MARGIN_NOTE.fullmatch(first_present(other, "المحقق_أو_المعتني", "editor", "tahqiq")):
            continue
        names = (first_present(other, "الكتاب", "title", "nama_kitab"), first_present(other, "الاسم_المختصر", "short_name"))
        if host_name in names and publisher and first_present(other, "الناشر", "publisher", "penerbit") == publisher:
            return other
    return None


def page_count(text):
    text = text.translate(ARABIC_DIGITS).strip()
    return int(text) if re.fullmatch(r"\d+", text) else None


def figures_of(books):
    """(books, volumes text, pages) of one catalogue's book records."""
    volumes, pages, lower_bound = 0, 0, False
    for book in books:
        if margin_host(book, books) is not None:
            continue
        counted = volume_count(first_present(book, "عدد_الأجزاء", "volumes", "jilid"))
        listed_pages = page_count(first_present(book, "عدد_الصفحات", "pages", "halaman"))
        if counted is None:
            volumes += 1
            lower_bound = True
        else:
            volumes += counted[0]
            lower_bound = lower_bound or not counted[1]
        if listed_pages is not None:
            pages += listed_pages
        else:
            pages += (counted[0] if counted is not None else 1) * PAGES_PER_VOLUME
    return len(books), f"{volumes}{'+' if lower_bound else ''} jilid", pages


def build():
    figures = {}
    for key, file, display, arabic in MODULES:
        books, volumes, pages = figures_of(books_of(DATA / f"{file}.json"))
        figures[key] = {
            "id_modul": key,
            "nama_tampilan": display,
            "nama_arab": arabic,
            "total_kitab": books,
            "total_jilid_fisik": volumes,
            "total_halaman_fisik": pages,
        }
    return json.dumps(figures, ensure_ascii=False, indent=2) + "\n"


def main():
    text = build()
    if "--check" in sys.argv[1:]:
        current = FIGURES.read_text(encoding="utf-8") if FIGURES.exists() else ""
        if current != text:
            print(f"{FIGURES.relative_to(ROOT)} is out of date: run scripts/library_figures.py", file=sys.stderr)
            return 1
        return 0
    FIGURES.write_text(text, encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main())

"""How scripts/library_figures.py reads the catalogues' volume texts and their
margin works. Run by CTest: python3 -m unittest library_figures_test."""
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "scripts"))
import library_figures as lf  # noqa: E402


def book(volumes="", editor="", publisher="", title="", short_name="", pages=""):
    return {
        "الكتاب": title,
        "الاسم_المختصر": short_name,
        "المحقق_أو_المعتني": editor,
        "الناشر": publisher,
        "عدد_الأجزاء": volumes,
        "عدد_الصفحات": pages,
    }


class VolumeTextTest(unittest.TestCase):
    def test_readings(self):
        rows = [
            ("8", (8, True)),
            ("١٢", (12, True)),
            ("12 مجلدًا", (12, True)),
            ("مجلد واحد", (1, True)),
            ("4+", (4, False)),
            ("٤+", (4, False)),
            # A range is the span of a printed set.
            ("1-11", (11, True)),
            ("١-١١", (11, True)),
            ("1 - 3", (3, True)),
            ("3-5", (3, True)),
            ("5-5", (1, True)),
            ("1-11 مجلدًا", (11, True)),
            # Nothing to count.
            ("11-1", None),
            ("1-", None),
            ("", None),
            ("-", None),
            (lf.NOT_AVAILABLE, None),
            ("أجزاء كثيرة", None),
        ]
        for text, expected in rows:
            with self.subTest(text=text):
                self.assertEqual(lf.volume_count(text), expected)


class MarginWorkTest(unittest.TestCase):
    PUBLISHER = "المكتبة التجارية الكبرى بمصر"

    def host(self, **kw):
        fields = dict(volumes="10", title="تحفة المحتاج في شرح المنهاج", short_name="تحفة المحتاج",
                      publisher=self.PUBLISHER)
        fields.update(kw)
        return book(**fields)

    def margin(self, **kw):
        fields = dict(volumes="1-10", editor="مطبوعة بهامش تحفة المحتاج", publisher=self.PUBLISHER)
        fields.update(kw)
        return book(**fields)

    def test_a_margin_work_of_a_listed_set_adds_no_volume_and_no_page(self):
        self.assertEqual(lf.figures_of([self.host(), self.margin()]), (2, "10 jilid", 3000))
        # The set may come after the work in the file, and be named by its full title.
        books = [self.margin(editor="مطبوعة بهامش تحفة المحتاج في شرح المنهاج"), self.host()]
        self.assertEqual(lf.figures_of(books), (2, "10 jilid", 3000))

    def test_a_margin_work_counts_its_own_volumes_when_the_set_is_not_that_edition(self):
        rows = [
            ("set not listed", [self.margin()], (1, "10 jilid", 3000)),
            ("another publisher's set", [self.host(publisher="دار الفكر"), self.margin()], (2, "20 jilid", 6000)),
            ("another set", [self.host(short_name="نهاية المحتاج", title="نهاية المحتاج"), self.margin()],
             (2, "20 jilid", 6000)),
            # Printed with a work, not in its margin.
            ("printed with", [self.host(), self.margin(editor="مطبوعة مع تحفة المحتاج")], (2, "20 jilid", 6000)),
            # The set's own record names its margin works; it is counted.
            ("the set", [self.host(editor="وبهامشه حواشي الشرواني والعبادي")], (1, "10 jilid", 3000)),
        ]
        for name, books, expected in rows:
            with self.subTest(name):
                self.assertEqual(lf.figures_of(books), expected)

    def test_two_margin_works_of_one_listed_set(self):
        books = [self.host(), self.margin(), self.margin(title="حاشية ابن قاسم")]
        self.assertEqual(lf.figures_of(books), (3, "10 jilid", 3000))


class ShippedMarginWorksTest(unittest.TestCase):
    # The works the shipped catalogues print in the margin of a set they list.
    def test_each_names_a_set_its_catalogue_counts(self):
        found = {}
        for key, file, _, _ in lf.MODULES:
            books = lf.books_of(lf.DATA / f"{file}.json")
            for b in books:
                host = lf.margin_host(b, books)
                if host is not None:
                    found[(key, b["الاسم_المختصر"])] = host["الاسم_المختصر"]
        self.assertEqual(found, {
            ("fiqh_syafii", "حواشي الشرواني والعبادي"): "تحفة المحتاج",
            ("fiqh_syafii", "حاشية الشبراملسي"): "نهاية المحتاج",
        })


if __name__ == "__main__":
    unittest.main()

/*
 * Spells each catalogue path once, as compile-time constants for lookup tables and as one array
 * for code that walks them all. The number in a constant's name is the file's number, so the names
 * jump from k08 to k10 and from k19 to k26.
 */
#pragma once

#include <array>

// The eighteen catalogue files shipped in assets/data, by file number.
namespace catalog_assets {

// Works by joining adjacent string literals, so the argument must itself be a literal. The macro
// is undefined after its last use to keep it out of the including files.
#define ZQ_CATALOG(name) "assets/data/" name ".json"
inline constexpr const char *k01 = ZQ_CATALOG("01_KATALOG_FIKIH_SYAFII");
inline constexpr const char *k02 = ZQ_CATALOG("02_KATALOG_HADITS_DAN_SYARAH");
inline constexpr const char *k03 = ZQ_CATALOG("03_KATALOG_USHUL_FIKIH");
inline constexpr const char *k04 = ZQ_CATALOG("04_KATALOG_BAHASA_DAN_SASTRA_ARAB");
inline constexpr const char *k05 = ZQ_CATALOG("05_KATALOG_TAFSIR_DAN_ULUMUL_QURAN");
inline constexpr const char *k06 = ZQ_CATALOG("06_KATALOG_FIKIH_VAVEZEDAZE");
inline constexpr const char *k07 = ZQ_CATALOG("07_KATALOG_TARIKH_DAN_SIRAH_NABAWIYYAH");
inline constexpr const char *k08 = ZQ_CATALOG("08_KATALOG_FIKIH_MUQARAN_DAN_UMUM");
inline constexpr const char *k10 = ZQ_CATALOG("10_KATALOG_SYARAH_HADITS");
inline constexpr const char *k11 = ZQ_CATALOG("11_KATALOG_FIKIH_HANAFI");
inline constexpr const char *k12 = ZQ_CATALOG("12_KATALOG_FIKIH_MALIKI");
inline constexpr const char *k13 = ZQ_CATALOG("13_KATALOG_FIKIH_HANBALI");
inline constexpr const char *k14 = ZQ_CATALOG("14_KATALOG_TASAWWUF_DAN_ADZKAR");
inline constexpr const char *k15 = ZQ_CATALOG("15_KATALOG_TAJWID_DAN_QIRAAT");
inline constexpr const char *k17 = ZQ_CATALOG("17_KATALOG_MUSTHALAH_DAN_ULUMUL_HADITS");
inline constexpr const char *k18 = ZQ_CATALOG("18_KATALOG_AQIDAH_DAN_USHULUDDIN");
inline constexpr const char *k19 = ZQ_CATALOG("19_KATALOG_THABAQAT_DAN_TARAJIM");
inline constexpr const char *k26 = ZQ_CATALOG("26_KATALOG_BIBLIOGRAFI_DAN_FAHARIS");
#undef ZQ_CATALOG

// The size is written by hand: a further file needs its constant, an entry here and a higher
// count. Too small a count does not compile, but too large a one leaves null pointers at the end.
inline constexpr std::array<const char *, 18> all = {k01, k02, k03, k04, k05, k06, k07, k08, k10,
                                                     k11, k12, k13, k14, k15, k17, k18, k19, k26};

} // namespace catalog_assets

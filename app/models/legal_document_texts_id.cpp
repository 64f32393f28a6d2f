// The legal documents in Indonesian: the base sections and their ids.
#include "models/legal_document_texts.h"

#include <span>

namespace {
// A row is three plain pointers to string literals. The literals live as long as the program, so
// nothing here owns or frees memory, and the tables need no QString work until sections() runs.
// Unlike LegalTexts::PairRow it carries an id, because the Indonesian text is the base that the
// translations follow. Rows are filled by position and all three fields have the same type, so the
// compiler does not notice two swapped strings. A comma lost between two strings also compiles:
// the literals join into one and the last field is left null.
struct SectionRow {
    // Made of the document's key, an underscore and a two-digit position counted from 01, such as
    // terms_07 or contact_03. The prefix keeps ids distinct across documents, so terms_01 and
    // privacy_01 do not clash. The id is typed by hand and not worked out from the row's place,
    // which means a row that is moved keeps its old id until someone edits it. Ids are plain ASCII
    // and are not translated.
    const char *id;
    // The heading as the reader sees it, including any number, which is part of the text and not
    // added by code. Inserting a section therefore means renumbering the later titles by hand,
    // here and in the translations. The number need not match the one in the id: guideline_02 is
    // titled "Adab 1" because an unnumbered introduction comes before it.
    const char *title;
    // Written as a raw string that ends only at the sequence )~", so the text may contain quotes
    // and brackets without escapes. Line breaks are kept exactly as typed: a blank line in the
    // source is a paragraph break in the text, and each "•" item is simply its own line. Indenting
    // a continuation line would put those spaces into the document, and an escape such as \n would
    // appear as a backslash and a letter. Placeholders in braces are ordinary characters at this
    // stage.
    const char *body;
};

// The wording that counts: terms_23 says the Indonesian version prevails when the languages
// differ, so a change of meaning starts here and is then carried into the translations. To insert
// a section after terms_05, for example, add the row in sixth place, move the ids and title
// numbers of the later rows up by one, and add a pair in sixth place to each translation. The
// order of rows is the order of sections in the finished list, since sections() neither sorts nor
// checks them.
const SectionRow kIndonesianTerms[] = {
{"terms_01", "1. Penyelenggara dan ruang lingkup", R"~(Zarqelin AI (“Aplikasi”) adalah aplikasi desktop untuk menelaah kitab-kitab turats dengan bantuan asisten AI yang disiapkan untuk tiap bidang ilmu. Aplikasi beserta seluruh layanan di dalamnya (“Layanan”) diselenggarakan oleh {operator} (“kami”), yang berkedudukan di {businessAddress}.

Ketentuan Layanan ini mengatur penggunaan Aplikasi, asisten AI, katalog kitab, catatan riset, dan fitur lain yang kami sediakan. Kebijakan Privasi serta Panduan Penggunaan AI & Rujukan merupakan bagian yang tidak terpisahkan dari ketentuan ini.)~"},
{"terms_02", "2. Persetujuan dan kecakapan", R"~(Dengan masuk ke Aplikasi atau menggunakan Layanan, Anda menyatakan telah membaca, memahami, dan menyetujui ketentuan ini. Jika Anda tidak setuju, jangan gunakan Layanan.

Pendaftaran mandiri hanya untuk pengguna berusia 18 tahun ke atas atau yang telah cakap hukum menurut peraturan yang berlaku. Pengguna di bawah 18 tahun hanya boleh menggunakan Layanan dengan izin dan pendampingan orang tua atau wali, yang dengan demikian turut menyetujui ketentuan ini.)~"},
{"terms_03", "3. Akun dan keamanan akses", R"~(Anda masuk dengan akun Google melalui halaman resmi Google yang dibuka di dalam Aplikasi. Kami tidak pernah menerima kata sandi Google Anda. Sesi Google tersimpan di penyimpanan web Aplikasi pada perangkat Anda agar Anda tidak perlu masuk berulang kali.

Anda bertanggung jawab menjaga keamanan perangkat dan akun Google Anda, termasuk tidak membiarkan orang lain memakai sesi Anda. Gunakan menu Keluar di Pengaturan bila perangkat dipakai bersama; keluar akan menghapus sesi Google dari penyimpanan web Aplikasi. Segera hubungi kami jika Anda menduga akun Anda disalahgunakan.)~"},
{"terms_04", "4. Fungsi Layanan dan batas jawaban AI", R"~(Layanan membantu Anda menelusuri ibarah, rujukan, dan penjelasan dari kitab-kitab turats melalui asisten AI per bidang ilmu, katalog kitab, dan catatan riset yang dapat Anda simpan.

Jawaban AI dihasilkan secara otomatis oleh model bahasa. Jawaban tersebut dapat keliru, tidak lengkap, salah mengutip, atau menisbatkan pendapat kepada sumber yang tidak tepat, meskipun terdengar meyakinkan. Setiap kutipan, nomor halaman, dan penisbatan wajib Anda periksa pada kitab aslinya sebelum dipakai atau disebarkan.)~"},
{"terms_05", "5. Layanan infrastruktur Google", R"~(Asisten AI di Aplikasi berjalan di atas Google NotebookLM. Setiap asisten adalah buku catatan (notebook) yang kami siapkan untuk satu bidang ilmu dan dibuka di dalam Aplikasi dengan sesi Google Anda sendiri. Tampilan halamannya kami sesuaikan agar nyaman dibaca, tetapi isi percakapan diproses oleh Google.

Penggunaan Google NotebookLM dan akun Google tunduk pada ketentuan layanan dan kebijakan privasi Google. Kami tidak mengendalikan ketersediaan, batas penggunaan, maupun perubahan layanan Google, dan tidak bertanggung jawab atas gangguan yang bersumber dari Google.)~"},
{"terms_06", "6. Penggunaan yang diizinkan dan yang dilarang", R"~(Layanan disediakan untuk keperluan belajar, mengajar, dan meneliti secara pribadi. Anda dilarang:

• menyalin, mengunduh massal, atau mengambil isi Layanan secara otomatis (scraping);
• mengakses Layanan dengan cara selain melalui Aplikasi, atau mengakali pembatasan teknisnya;
• membongkar, memodifikasi, atau mendistribusikan ulang Aplikasi tanpa izin tertulis dari kami;
• menggunakan Layanan untuk menyebarkan ujaran kebencian, fitnah, hoaks, atau konten yang melanggar hukum;
• menyajikan jawaban AI sebagai fatwa, atau memalsukan kutipan dan penisbatan kepada ulama;
• mengganggu keamanan atau kinerja Layanan dan sistem pihak lain.)~"},
{"terms_07", "7. Catatan dan materi Pengguna", R"~(Jawaban, kutipan, dan kartu kitab yang Anda simpan, serta catatan pribadi yang Anda tulis, tetap menjadi milik Anda sepanjang hal itu merupakan karya Anda. Anda memberi kami izin terbatas untuk menyimpan, menyinkronkan, dan menampilkan catatan tersebut semata-mata untuk menjalankan Layanan bagi Anda.

Catatan disimpan di perangkat Anda dan, untuk akun yang terhubung ke layanan cloud kami, disinkronkan agar tersedia di perangkat lain. Anda bertanggung jawab atas isi catatan Anda dan tidak boleh menyimpan materi yang melanggar hak pihak lain.)~"},
{"terms_08", "8. Data pribadi", R"~(Kami memproses data pribadi sesuai Kebijakan Privasi dan Undang-Undang Nomor 27 Tahun 2022 tentang Pelindungan Data Pribadi. Kebijakan Privasi menjelaskan data apa yang kami terima, untuk apa, berapa lama disimpan, dan bagaimana Anda dapat menggunakan hak-hak Anda.)~"},
{"terms_09", "9. Hak atas Aplikasi dan karya", R"~(Aplikasi, termasuk desain, kode, nama dan logo Zarqelin, susunan katalog, serta teks yang kami tulis, dilindungi hak kekayaan intelektual milik kami atau pemberi lisensi kami. Anda memperoleh izin pribadi, terbatas, tidak eksklusif, dan tidak dapat dialihkan untuk memakai Aplikasi sesuai ketentuan ini.

Kitab-kitab turats adalah warisan ilmu yang kami hormati; hak atas edisi, tahqiq, dan terjemahan tertentu tetap milik penerbit atau pemegang haknya. Pemegang hak yang merasa haknya dilanggar dapat menghubungi kami melalui saluran resmi.)~"},
{"terms_10", "10. Ketersediaan dan perubahan fitur", R"~(Kami berusaha menjaga Layanan tetap tersedia, tetapi tidak menjamin Layanan selalu bebas gangguan. Pemeliharaan, pembaruan, gangguan jaringan, atau perubahan layanan pihak ketiga dapat membuat sebagian fitur tidak tersedia untuk sementara.

Kami dapat menambah, mengubah, atau menghentikan fitur, termasuk asisten AI tertentu. Perubahan penting kami sampaikan melalui Aplikasi. Aplikasi desktop dapat mengunduh pembaruan dari server resmi kami; setiap paket pembaruan diperiksa keasliannya sebelum dipasang.)~"},
{"terms_11", "11. Pembatasan akses dan penutupan akun", R"~(Kami dapat membatasi atau menghentikan akses Anda jika Anda melanggar ketentuan ini, menyalahgunakan Layanan, atau jika diwajibkan oleh hukum. Bila memungkinkan, kami memberitahukan alasannya terlebih dahulu dan memberi kesempatan kepada Anda untuk menjelaskan.

Anda dapat berhenti memakai Layanan kapan saja dan menghapus akun melalui menu Pengaturan. Penghapusan akun menghapus akun Anda beserta data yang tersimpan di perangkat; penanganan salinan catatan di cloud dijelaskan dalam Kebijakan Privasi.)~"},
{"terms_12", "12. Tanggung jawab dan hak Pengguna", R"~(Anda bertanggung jawab atas penggunaan Layanan melalui akun Anda, atas kebenaran informasi yang Anda berikan, dan atas cara Anda memakai serta membagikan hasil dari Layanan.

Anda berhak memperoleh informasi yang jelas tentang Layanan, menyampaikan keluhan, meminta koreksi atas isi yang keliru, dan menggunakan hak-hak Anda atas data pribadi sebagaimana diatur dalam Kebijakan Privasi.)~"},
{"terms_13", "13. Pengaduan dan konsultasi", R"~(Keluhan, pertanyaan, dan laporan kesalahan isi dapat disampaikan ke {supportEmail}. Sertakan uraian masalah dan, bila ada, kode rujukan laporan diagnostik (berawalan “ZQ-”) agar kami dapat menelusurinya.

Kami berupaya menanggapi dalam dua hari kerja dan menyelesaikan setiap pengaduan secara musyawarah. Hak Anda sebagai konsumen menurut peraturan perundang-undangan tetap berlaku.)~"},
{"terms_14", "14. Perubahan ketentuan dan kontak", R"~(Kami dapat memperbarui ketentuan ini mengikuti perkembangan Layanan atau peraturan. Versi dan tanggal berlakunya tercantum di bagian atas dokumen, dan perubahan penting kami beritahukan melalui Aplikasi sebelum berlaku.

Dengan tetap menggunakan Layanan setelah perubahan berlaku, Anda dianggap menyetujui ketentuan yang baru. Pertanyaan tentang ketentuan ini dapat dikirim ke {supportEmail}.)~"},
{"terms_15", "15. Penafian dan penyediaan tanpa jaminan", R"~(Sepanjang diizinkan oleh hukum, Layanan disediakan “sebagaimana adanya” dan “sebagaimana tersedia”. Kami tidak menjamin bahwa jawaban AI, katalog, atau isi lain selalu akurat, lengkap, mutakhir, atau sesuai untuk keperluan tertentu.

Data katalog disusun dengan cermat dari sumber bibliografi, tetapi tetap mungkin memuat kekeliruan judul, nama pengarang, tahun wafat, atau jumlah jilid. Laporkan kekeliruan yang Anda temukan agar dapat kami perbaiki.)~"},
{"terms_16", "16. Bukan fatwa dan bukan nasihat profesional", R"~(Jawaban AI bukan fatwa, bukan putusan hukum, dan bukan pengganti bimbingan guru, mufti, atau ahli yang berwenang. Untuk persoalan ibadah, muamalah, keluarga, waris, dan perkara lain yang menyangkut hak orang, rujuklah ulama atau lembaga fatwa yang kompeten.

Layanan juga bukan nasihat hukum, medis, keuangan, atau profesional lainnya.)~"},
{"terms_17", "17. Tanggung jawab atas penggunaan hasil", R"~(Keputusan untuk memakai, mengutip, mengajarkan, atau membagikan hasil dari Layanan sepenuhnya menjadi tanggung jawab Anda. Periksa setiap kutipan pada sumber aslinya, dan sebutkan bahwa Anda dibantu AI bila hal itu penting bagi pembaca Anda.)~"},
{"terms_18", "18. Batasan tanggung jawab", R"~(Sepanjang diizinkan oleh hukum, kami tidak bertanggung jawab atas kerugian tidak langsung, insidental, atau konsekuensial, termasuk kehilangan data, keuntungan, atau reputasi, yang timbul dari penggunaan atau ketidakmampuan menggunakan Layanan, dari jawaban AI, atau dari layanan pihak ketiga.

Batasan ini tidak mengurangi tanggung jawab yang menurut hukum tidak dapat dibatasi, termasuk tanggung jawab atas kesengajaan atau kelalaian berat kami.)~"},
{"terms_19", "19. Ganti rugi atas pelanggaran Pengguna", R"~(Jika pihak ketiga mengajukan tuntutan kepada kami karena Anda, dalam menggunakan Layanan, melanggar ketentuan ini, melanggar hukum, atau melanggar hak pihak lain, Anda setuju menanggung tuntutan tersebut dan mengganti kerugian yang kami derita karenanya, termasuk biaya hukum yang wajar.)~"},
{"terms_20", "20. Keadaan di luar kendali", R"~(Kami tidak bertanggung jawab atas keterlambatan atau kegagalan menjalankan Layanan yang disebabkan oleh keadaan di luar kendali yang wajar, seperti bencana alam, gangguan listrik atau jaringan, serangan siber, gangguan penyedia layanan pihak ketiga, kebijakan pemerintah, atau keadaan darurat lainnya.)~"},
{"terms_21", "21. Penggunaan dari luar Indonesia", R"~(Layanan dirancang dan diselenggarakan dari Indonesia. Jika Anda menggunakannya dari negara lain, Anda bertanggung jawab memastikan bahwa penggunaan tersebut sesuai dengan hukum setempat. Sebagian fitur atau layanan pihak ketiga mungkin tidak tersedia di semua negara.)~"},
{"terms_22", "22. Hukum yang berlaku dan penyelesaian sengketa", R"~(Ketentuan ini tunduk pada hukum Negara Republik Indonesia. Setiap sengketa lebih dahulu diupayakan selesai secara musyawarah.

Jika dalam 30 hari sejak salah satu pihak menyampaikannya secara tertulis sengketa belum selesai, sengketa tersebut dapat diajukan ke pengadilan negeri yang berwenang di Indonesia. Hal ini tidak mengurangi hak Anda untuk menempuh penyelesaian sengketa konsumen menurut peraturan yang berlaku.)~"},
{"terms_23", "23. Ketentuan penutup", R"~(Jika salah satu bagian ketentuan ini dinyatakan tidak sah atau tidak dapat dilaksanakan, bagian lainnya tetap berlaku. Tidak digunakannya suatu hak oleh kami tidak berarti kami melepaskan hak tersebut.

Ketentuan ini tersedia dalam bahasa Indonesia, Inggris, dan Arab. Jika terdapat perbedaan penafsiran, yang berlaku adalah versi bahasa Indonesia.)~"},
};

// The text describes what the application does with data, such as what signing out removes
// (privacy_05), how long records are kept (privacy_09) and what is taken out of error records
// (privacy_10). A change to that behaviour calls for a change to these rows and to their
// translations. Figures with different meanings should not be merged: the 30 days in privacy_09
// concern the deletion of notes, while the 30 days in terms_22 concern an unsettled dispute.
// "{operator}" appears in privacy_01 and again in privacy_14, so replacing just one occurrence in
// the document would not be enough.
const SectionRow kIndonesianPrivacy[] = {
{"privacy_01", "1. Pengendali data dan ruang lingkup", R"~({operator}, yang berkedudukan di {businessAddress}, adalah pengendali data pribadi untuk Zarqelin AI. Kebijakan ini menjelaskan data pribadi yang kami proses ketika Anda menggunakan aplikasi desktop Zarqelin AI (“Aplikasi”), asisten AI di dalamnya, dan situs web kami.

Kebijakan ini tidak berlaku untuk layanan Google yang Anda buka melalui Aplikasi, seperti halaman masuk Google dan Google NotebookLM; layanan tersebut tunduk pada kebijakan privasi Google.)~"},
{"privacy_02", "2. Data yang kami proses", R"~(• Data akun: nama, alamat email, foto profil, dan ID pengguna dari akun Google Anda saat masuk.
• Data sesi: catatan tentang akun Google mana yang memiliki sesi web di Aplikasi. Cookie sesi Google tersimpan di penyimpanan web Aplikasi pada perangkat Anda; kami tidak menyalin maupun membaca isinya.
• Catatan riset: jawaban, kutipan, kartu kitab, dan catatan pribadi yang Anda simpan, beserta waktu pembuatan dan perubahannya.
• Preferensi: bahasa, tema, dan ukuran huruf bacaan, yang tersimpan di perangkat Anda.
• Data teknis: versi Aplikasi, sistem operasi, catatan kesalahan, laporan kegagalan masuk, dan laporan diagnostik yang Anda kirim.

Kami tidak meminta dan tidak menerima kata sandi Google, kode OTP, atau data kartu pembayaran Anda.)~"},
{"privacy_03", "3. Tujuan dan dasar pemrosesan", R"~(Kami memproses data untuk:

• membuat dan menjaga akun Anda serta mengenali Anda saat masuk kembali;
• membuka asisten AI yang disiapkan untuk akun Anda;
• menyimpan dan menyinkronkan catatan riset Anda;
• menjaga keamanan serta menemukan dan memperbaiki kesalahan;
• menanggapi pertanyaan, pengaduan, dan permintaan Anda.

Dasar pemrosesannya adalah pelaksanaan perjanjian dengan Anda (Ketentuan Layanan), kepentingan yang sah untuk menjaga keamanan dan mutu Layanan, persetujuan Anda untuk laporan diagnostik yang Anda kirim sendiri, serta pemenuhan kewajiban hukum.)~"},
{"privacy_04", "4. Percakapan AI dan peran Google", R"~(Asisten AI adalah buku catatan Google NotebookLM yang dibuka di Aplikasi dengan sesi Google Anda sendiri. Pertanyaan yang Anda ketik dan jawaban yang dihasilkan diproses oleh Google sesuai ketentuan dan kebijakan privasi Google, dan tidak disimpan di server kami.

Aplikasi hanya menyesuaikan tampilan halaman tersebut di perangkat Anda. Teks percakapan hanya sampai kepada kami apabila Anda sendiri menyimpannya sebagai catatan. Untuk menentukan buku catatan mana yang dibuka bagi akun Anda, Aplikasi mengirimkan identitas akun Anda ke server kami.

Hindari mengetik data pribadi yang sensitif, baik milik Anda maupun orang lain, ke dalam percakapan AI.)~"},
{"privacy_05", "5. Catatan dan penyimpanan di perangkat", R"~(Catatan Anda tersimpan di perangkat, terpisah untuk setiap akun. Jika Anda masuk dengan akun yang terhubung ke layanan cloud kami, catatan juga disinkronkan ke basis data cloud agar tersedia di perangkat lain. Catatan yang Anda hapus ditandai sebagai terhapus agar penghapusannya ikut tersinkron ke perangkat lain.

Sesi Google, preferensi, dan cache halaman tersimpan di perangkat. Saat Anda keluar, Aplikasi menghapus sesi Google dari perangkat Anda beserta cookie, cache, dan data situsnya.)~"},
{"privacy_06", "6. Penerima data dan penyedia layanan", R"~(Kami tidak menjual data pribadi Anda. Data hanya dibagikan kepada:

• Google LLC dan afiliasinya, untuk masuk dengan Google, Google NotebookLM, serta infrastruktur cloud (Firebase dan Cloud Firestore) yang menyimpan akun, catatan tersinkron, dan catatan kesalahan;
• penyedia server yang menjalankan layanan kami, yang terikat perjanjian kerahasiaan dan hanya memproses data atas perintah kami;
• instansi yang berwenang, jika diwajibkan oleh hukum.)~"},
{"privacy_07", "7. Iklan, analitik, dan promosi", R"~(Aplikasi tidak menampilkan iklan dan tidak memasang alat pelacak iklan maupun analitik pihak ketiga. Kami tidak membuat profil Anda untuk keperluan pemasaran.

Catatan kesalahan hanya dipakai untuk memperbaiki Aplikasi. Informasi tentang pembaruan dan fitur baru kami sampaikan di dalam Aplikasi; kami tidak mengirim email promosi tanpa persetujuan Anda.)~"},
{"privacy_08", "8. Pemrosesan lintas negara", R"~(Infrastruktur Google dan penyedia layanan kami dapat menyimpan atau memproses data di pusat data di luar Indonesia. Dalam hal demikian, data tersebut dilindungi oleh jaminan pelindungan data yang tercantum dalam kontrak para penyedia tersebut, seperti ketentuan pemrosesan data layanan cloud Google, sesuai dengan Undang-Undang Pelindungan Data Pribadi.)~"},
{"privacy_09", "9. Retensi", R"~(• Data akun disimpan selama akun Anda aktif.
• Catatan tersinkron disimpan sampai Anda menghapusnya atau meminta penghapusannya.
• Catatan kesalahan dan laporan diagnostik disimpan paling lama 12 bulan, lalu dihapus atau dianonimkan.
• Data di perangkat tetap ada sampai Anda keluar, menghapus akun, atau menghapus Aplikasi.

Menghapus akun di Aplikasi menghapus akun cloud Anda dan data di perangkat, tetapi tidak otomatis menghapus salinan catatan di cloud. Hapus catatan Anda sebelum menghapus akun, atau kirim permintaan ke {supportEmail}; kami akan menghapusnya dalam 30 hari, kecuali yang wajib disimpan lebih lama menurut hukum.)~"},
{"privacy_10", "10. Keamanan data", R"~(Data dikirim melalui koneksi terenkripsi (HTTPS). Akses ke basis data cloud dibatasi sehingga setiap akun hanya dapat membaca catatannya sendiri. Sebelum catatan kesalahan disimpan, token, cookie, dan kode di dalamnya dihapus, sedangkan alamat email disamarkan.

Paket pembaruan Aplikasi diperiksa keasliannya sebelum dipasang. Akses internal ke data dibatasi pada personel yang memerlukannya untuk menjalankan Layanan.)~"},
{"privacy_11", "11. Hak subjek data", R"~(Sesuai Undang-Undang Pelindungan Data Pribadi, Anda berhak:

• memperoleh informasi tentang pemrosesan data Anda dan mengakses salinannya;
• memperbaiki data yang tidak akurat;
• meminta penghapusan data dan mengakhiri pemrosesan;
• menarik kembali persetujuan yang pernah Anda berikan;
• meminta penundaan atau pembatasan pemrosesan;
• memperoleh data Anda dalam format yang umum dipakai;
• mengajukan keberatan dan pengaduan.)~"},
{"privacy_12", "12. Pengguna di bawah umur", R"~(Layanan ditujukan bagi pengguna berusia 18 tahun ke atas. Pengguna di bawah 18 tahun hanya boleh menggunakan Layanan dengan persetujuan dan pendampingan orang tua atau wali. Jika kami mengetahui bahwa data anak diproses tanpa persetujuan tersebut, kami akan menghapusnya. Orang tua atau wali dapat menghubungi kami di {supportEmail}.)~"},
{"privacy_13", "13. Kontak dan pembaruan kebijakan", R"~(Pertanyaan dan permintaan terkait data pribadi dapat dikirim ke {supportEmail}.

Kami dapat memperbarui kebijakan ini. Versi dan tanggal berlakunya tercantum di bagian atas dokumen, dan perubahan penting kami beritahukan melalui Aplikasi sebelum berlaku.)~"},
{"privacy_14", "14. Dasar hukum dan peran penyelenggara", R"~(Kebijakan ini disusun berdasarkan Undang-Undang Nomor 27 Tahun 2022 tentang Pelindungan Data Pribadi, Undang-Undang Informasi dan Transaksi Elektronik beserta perubahannya, dan Peraturan Pemerintah Nomor 71 Tahun 2019 tentang Penyelenggaraan Sistem dan Transaksi Elektronik.

Untuk data akun, catatan, dan data teknis, {operator} bertindak sebagai pengendali data pribadi. Google memproses data sebagai prosesor kami untuk infrastruktur cloud, dan sebagai pengendali tersendiri untuk akun Google dan Google NotebookLM.)~"},
{"privacy_15", "15. Situs web ini", R"~(Kebijakan ini juga berlaku untuk situs web kami, yang menyajikan informasi tentang Zarqelin AI dan tautan untuk mengunduhnya. Kebijakan ini mencakup data teknis yang dicatat server situs saat Anda berkunjung (seperti alamat IP, jenis peramban, dan waktu akses), yang dipakai untuk keperluan keamanan dan pemeliharaan, serta segala sesuatu yang Anda kirimkan kepada kami melalui situs, yang hanya dipakai untuk menanggapi Anda.)~"},
{"privacy_16", "16. Pemberitahuan insiden keamanan", R"~(Jika terjadi kegagalan pelindungan data pribadi, kami akan memberi tahu Anda dan lembaga yang berwenang secara tertulis paling lambat 3 × 24 jam sejak kami mengetahuinya. Pemberitahuan tersebut menjelaskan data yang terdampak, kapan dan bagaimana kejadiannya, serta langkah penanganan dan pemulihan yang kami ambil.)~"},
{"privacy_17", "17. Cara menggunakan hak Anda", R"~(Kirim permintaan ke {supportEmail} dari alamat email akun Anda dan sebutkan hak yang ingin Anda gunakan. Untuk melindungi data Anda, kami dapat meminta verifikasi identitas.

Kami berupaya mengonfirmasi penerimaan permintaan dalam dua hari kerja dan menyelesaikannya dalam jangka waktu yang ditetapkan peraturan. Sebagian permintaan dapat Anda laksanakan sendiri di Aplikasi: menghapus catatan, serta menghapus akun melalui menu Pengaturan. Jika tidak puas dengan tanggapan kami, Anda dapat mengadu kepada lembaga pelindungan data pribadi yang berwenang.)~"},
{"privacy_18", "18. Batas pelindungan", R"~(Tidak ada sistem yang sepenuhnya kebal terhadap gangguan. Kami menerapkan langkah pengamanan yang wajar, tetapi tidak dapat menjamin keamanan mutlak. Keamanan juga bergantung pada Anda: kunci perangkat Anda, jaga akun Google Anda, dan keluar dari Aplikasi di perangkat yang dipakai bersama.

Kami tidak bertanggung jawab atas praktik privasi layanan pihak ketiga yang Anda buka, termasuk layanan Google, yang tunduk pada kebijakan mereka sendiri.)~"},
};

// Only the eight middle rows have a number in the title, and it runs one behind the id:
// guideline_09 is "Adab 8". A new rule placed after Adab 8 would take the id guideline_10 and push
// the two closing rows to 11 and 12, with the same move in each translation. In the numbered rows
// the first paragraph is a one-sentence rule and the text after the blank line explains it, so the
// blank line matters to how the text reads and should be kept when editing.
const SectionRow kIndonesianGuideline[] = {
{"guideline_01", "Prinsip dan adab menuntut ilmu", R"~(Zarqelin AI adalah alat bantu membaca: ia membantu menemukan ibarah, menata rujukan, dan memetakan pembahasan dalam kitab-kitab turats. Pemahaman yang benar, sanad keilmuan, serta pembinaan adab dan jiwa tetap diperoleh dari guru yang mumpuni.

Panduan ini merangkum adab yang kami harapkan dijaga setiap pengguna: niat yang lurus, kehati-hatian dalam menukil, dan penghormatan kepada ilmu serta para ulama.)~"},
{"guideline_02", "Adab 1 · AI adalah alat bantu, bukan guru", R"~(Gunakan AI untuk mempercepat penelusuran, bukan untuk menggantikan guru.

AI tidak memiliki sanad, tidak mengenal keadaan Anda, dan tidak memikul tanggung jawab atas jawabannya. Jadikan jawabannya titik awal untuk membaca kitab dan bertanya kepada guru, bukan kata akhir.)~"},
{"guideline_03", "Adab 2 · Periksa teks dan konteksnya", R"~(Bacalah ibarah yang dikutip langsung di kitabnya, lengkap dengan konteksnya.

Satu kalimat bisa berubah makna bila dilepaskan dari bab, syarat, atau pengecualian yang menyertainya. Periksa juga edisi dan nomor halamannya, karena cetakan kitab bisa berbeda-beda.)~"},
{"guideline_04", "Adab 3 · Hormati mazhab dan para ahli", R"~(Sampaikan perbedaan pendapat dengan adil dan penuh hormat.

Perbedaan di antara mazhab dan para ulama adalah bagian dari khazanah ilmu. Jangan memakai jawaban AI untuk merendahkan mazhab, ulama, atau kelompok lain, dan jangan menisbatkan suatu pendapat kepada sebuah mazhab tanpa memeriksa kitab-kitab muktabar mazhab tersebut.)~"},
{"guideline_05", "Adab 4 · Jujur dan amanah ilmiah", R"~(Nukillah dengan jujur dan sebutkan sumbernya dengan benar.

Bedakan dengan jelas antara teks kitab, ringkasan AI, dan pendapat Anda sendiri. Jangan menyajikan hasil AI seolah-olah hasil bacaan Anda, dan jangan mengutip halaman yang belum Anda periksa sendiri.)~"},
{"guideline_06", "Adab 5 · Waspadai kesalahan mesin", R"~(AI bisa keliru dengan cara yang sangat meyakinkan.

Kesalahan yang lazim antara lain kutipan yang sebenarnya tidak ada, nama pengarang atau judul kitab yang tertukar, tahun wafat yang keliru, dan ringkasan yang membalik makna. Makin penting suatu masalah, makin teliti pula pemeriksaan yang diperlukan.)~"},
{"guideline_07", "Adab 6 · Muliakan sanad dan belajar kepada guru", R"~(Ilmu diambil dari guru yang sanadnya bersambung, bukan dari mesin.

Hadirilah majelis ilmu, bacalah kitab di hadapan guru, dan mintalah bimbingan untuk memahami bagian yang sulit. AI dapat membantu persiapan dan murajaah, tetapi tidak menggantikan talaqqi.)~"},
{"guideline_08", "Adab 7 · Jaga lisan dan tangan", R"~(Tulisan yang Anda sebarkan adalah tanggung jawab Anda.

Jangan memakai hasil AI untuk mencela, menghakimi, atau mengafirkan orang lain. Sebelum membagikan sesuatu, tanyakan kepada diri sendiri: apakah isinya benar, bermanfaat, dan disampaikan dengan cara yang baik?)~"},
{"guideline_09", "Adab 8 · Santun dalam menyampaikan koreksi", R"~(Jika menemukan kekeliruan, sampaikan koreksi dengan santun dan sertakan buktinya.

Hal ini berlaku untuk kesalahan AI, data katalog, maupun tulisan orang lain. Laporkan kekeliruan teks atau data di Aplikasi ke {supportEmail} dengan menyebutkan kitab, edisi, dan halamannya agar dapat kami periksa dan perbaiki.)~"},
{"guideline_10", "Batas penggunaan yang aman", R"~(• Jangan menjadikan jawaban AI sebagai fatwa, baik untuk diri sendiri maupun orang lain.
• Untuk ibadah, pernikahan, perceraian, waris, muamalah, dan perkara lain yang menyangkut hak orang, bertanyalah kepada ulama atau lembaga fatwa yang berwenang.
• Jangan mengetik data pribadi yang sensitif ke dalam percakapan AI.
• Dalam keadaan darurat kesehatan, keselamatan, atau hukum, segera hubungi pihak yang berwenang.)~"},
{"guideline_11", "Saat membagikan hasil", R"~(Saat membagikan kutipan atau ringkasan dari Aplikasi:

• sebutkan judul kitab, pengarang, edisi, dan halaman yang sudah Anda periksa;
• nyatakan bahwa ringkasan dibantu AI bila hal itu penting bagi pembaca;
• jangan memotong teks sampai maknanya berubah;
• hormati hak cipta edisi, tahqiq, dan terjemahan.)~"},
};

// Two placeholders are used here: "{supportEmail}" in contact_02 and contact_03, and
// "{businessAddress}" in contact_02. A translation has to keep the same tokens in the matching
// rows, or its readers would miss a detail that the base text gives. The support hours are fixed
// text in the WIB time zone and are not converted to the reader's own zone, so the zone has to
// stay beside the hours in each language.
const SectionRow kIndonesianContact[] = {
{"contact_01", "1. Bantuan dan pengaduan", R"~(Tim dukungan kami membantu Anda dalam hal:

• kendala masuk, sesi Google, dan akses ke asisten AI;
• catatan yang tidak tersinkron atau hilang;
• pertanyaan tentang akun, privasi, dan penghapusan data;
• koreksi teks kitab, data katalog, atau terjemahan di Aplikasi;
• pengaduan atas Layanan.

Jika Aplikasi memberikan kode rujukan laporan diagnostik (berawalan “ZQ-”), sertakan kode tersebut dalam pesan Anda.)~"},
{"contact_02", "2. Saluran resmi", R"~(• Email dukungan: {supportEmail}, untuk bantuan, permintaan terkait privasi, dan laporan pelanggaran hak.
• Alamat usaha: {businessAddress}.
• Jam layanan: Senin sampai Jumat, pukul 09.00–17.00 WIB, kecuali hari libur nasional.

Kami berupaya menjawab dalam dua hari kerja sejak pesan Anda diterima.)~"},
{"contact_03", "3. Keamanan informasi", R"~(Tim kami tidak akan pernah meminta kata sandi, kode OTP, atau data kartu pembayaran Anda, baik melalui email, telepon, maupun media sosial. Jangan berikan data tersebut kepada siapa pun, termasuk yang mengatasnamakan Zarqelin.

Gunakan hanya alamat resmi {supportEmail}. Jika Anda menerima pesan mencurigakan yang mengatasnamakan kami, abaikan dan laporkan kepada kami.)~"},
};

// Turns one table of literals into the list form that indonesian() returns, giving one
// LegalSection per row in the same order. It does not check for empty fields, repeated ids or gaps
// in the numbering, so the tables have to be right as written. Taking a span lets one function
// serve tables of different lengths, from 3 rows for contact to 23 for terms. The span only points
// at the rows, which is enough because they are read during the call and the strings made from
// them are separate copies.
QList<LegalSection> sections(std::span<const SectionRow> rows)
{
    // Starts empty and belongs to this call alone, so two calls never add to the same list. For a
    // span without rows it is returned as it is, an empty list and not an error.
    QList<LegalSection> out;
    // Makes room for the final number of sections at once, so that appending 23 rows does not make
    // the list grow and move its contents several times. This affects speed alone: the list still
    // has size zero afterwards and the loop has to append. The cast is there because a span counts
    // in an unsigned type while Qt containers use the signed qsizetype; with tables this small the
    // value always fits.
    out.reserve(qsizetype(rows.size()));
    // Walks the rows in array order, which fixes the order of the sections. The three strings are
    // passed as id, title and body, the same order as in SectionRow, and a swap would go unnoticed
    // because all three are strings. They are decoded as UTF-8 since the texts hold characters
    // outside ASCII: the curly quote “ is three bytes in the literal and one character in the
    // QString. Decoding them as Latin-1 would show three wrong characters instead. The length is
    // found from the closing zero byte, so a text cannot contain one.
    for (const SectionRow &r : rows)
        out << LegalSection{QString::fromUtf8(r.id), QString::fromUtf8(r.title), QString::fromUtf8(r.body)};
    // The list is handed over by value without copying the sections one by one. It owns its
    // strings, so the caller may keep or change it without touching the tables, and a later call
    // starts again from the unchanged literals.
    return out;
}
} // namespace

// Supplies the base that the other languages are measured against, which is why it returns full
// sections with ids while english() and arabic() return bare title and body pairs. The texts are
// decoded again on each call, with nothing cached, so a caller that needs them repeatedly should
// keep the result. The function depends on no setting or earlier call, and "{operator}" and the
// other placeholders are still in the returned text; they have to be filled in before a reader
// sees it.
QHash<QString, QList<LegalSection>> LegalTexts::indonesian()
{
    // The key and the id prefix are the same word: the list under "privacy" holds privacy_01 to
    // privacy_18. Nothing enforces this, so passing the wrong table beside a key would compile and
    // file one document under another's name. Renaming a key means changing it in english() and
    // arabic() too, along with the prefix of its ids. Sections are found by document name first
    // and then by place in the list; going through the hash itself gives the documents in no fixed
    // order, so it should not be used to decide the order in which they are shown.
    return {
        {QStringLiteral("terms"), sections(kIndonesianTerms)},
        {QStringLiteral("privacy"), sections(kIndonesianPrivacy)},
        {QStringLiteral("guideline"), sections(kIndonesianGuideline)},
        {QStringLiteral("contact"), sections(kIndonesianContact)},
    };
}

// The legal documents in English: one (title, body) pair per base section.
#include "models/legal_document_texts.h"

namespace {
using Pair = LegalTexts::PairRow;

// Each row holds a title and a body but no id, so a row's place in the array is the one thing that
// ties it to its Indonesian section. The fifth row, "5. Services running on Google's
// infrastructure", is the English text of terms_05. Both arrays hold 23 rows. Adding, removing or
// moving a row here without the same change in kIndonesianTerms pairs every later title and body
// with the wrong section, and it still compiles, because the array takes its length from its rows.
const Pair kEnglishTerms[] = {
{"1. Operator and scope", R"~(Zarqelin AI (the “App”) is a desktop application for studying classical Islamic texts with the help of AI assistants prepared for each field of study. The App and all services within it (the “Service”) are operated by {operator} (“we”), located at {businessAddress}.

These Terms of Service govern your use of the App, its AI assistants, the book catalogue, research notes and the other features we provide. The Privacy Policy and the AI Use and Reference Guide form an integral part of these terms.)~"},
{"2. Agreement and eligibility", R"~(By signing in to the App or using the Service, you confirm that you have read, understood and accepted these terms. If you do not agree, do not use the Service.

You may register on your own only if you are 18 or older, or otherwise have legal capacity under the applicable law. Users under 18 may use the Service only with the permission and supervision of a parent or guardian, who thereby also accepts these terms.)~"},
{"3. Accounts and access security", R"~(You sign in with your Google account on Google's official pages, opened inside the App. We never receive your Google password. The Google session is kept in the App's web storage on your device so that you do not have to sign in again each time.

You are responsible for keeping your device and your Google account secure, including not letting others use your session. Use Sign out in Settings on a shared device; signing out removes the Google session from the App's web storage. Contact us at once if you suspect your account is being misused.)~"},
{"4. What the Service does and the limits of AI answers", R"~(The Service helps you trace passages, references and explanations in the classical texts through an AI assistant for each field, a book catalogue, and research notes that you can save.

AI answers are generated automatically by a language model. However convincing they sound, they may be wrong or incomplete, may misquote a text, or may attribute a view to someone who did not hold it. You must check every quotation, page number and attribution against the original book before you use or share it.)~"},
{"5. Services running on Google's infrastructure", R"~(The App's AI assistants run on Google NotebookLM. Each assistant is a notebook we prepared for one field of study, opened inside the App under your own Google session. We adjust how the page looks so that it reads comfortably, but the conversation itself is processed by Google.

Your use of Google NotebookLM and of your Google account is subject to Google's terms of service and privacy policy. We do not control the availability, usage limits or changes of Google's services, and we are not responsible for disruptions that originate with Google.)~"},
{"6. Permitted and prohibited use", R"~(The Service is provided for personal learning, teaching and research. You must not:

• copy, bulk-download or automatically extract (scrape) content from the Service;
• access the Service other than through the App, or circumvent its technical restrictions;
• reverse-engineer, modify or redistribute the App without our written permission;
• use the Service to spread hate speech, defamation, hoaxes or unlawful content;
• present AI answers as a fatwa, or fabricate quotations and attributions to scholars;
• interfere with the security or performance of the Service or of other systems.)~"},
{"7. Your notes and materials", R"~(The answers, quotations and book cards you save, and the personal notes you write, remain yours insofar as they are your own work. You grant us a limited permission to store, synchronise and display these notes solely to provide the Service to you.

Notes are stored on your device and, for accounts connected to our cloud service, synchronised so that they are available on your other devices. You are responsible for the content of your notes and must not store material that infringes the rights of others.)~"},
{"8. Personal data", R"~(We process personal data in accordance with the Privacy Policy and Indonesia's Law No. 27 of 2022 on Personal Data Protection. The Privacy Policy explains what data we receive, why, how long we keep it, and how you can exercise your rights.)~"},
{"9. Rights in the App and in the works", R"~(The App, including its design, code, the Zarqelin name and logo, the arrangement of the catalogue and the texts we have written, is protected by intellectual property rights owned by us or our licensors. You receive a personal, limited, non-exclusive and non-transferable licence to use the App under these terms.

The classical texts are a scholarly heritage that we respect; rights in particular editions, critical editions (tahqiq) and translations remain with their publishers or rights holders. A rights holder who believes their rights have been infringed may contact us through our official channels.)~"},
{"10. Availability and changes to features", R"~(We work to keep the Service available, but we do not guarantee that it will always be free of disruption. Maintenance, updates, network problems or changes to third-party services may make some features temporarily unavailable.

We may add, change or discontinue features, including particular AI assistants. We announce significant changes in the App. The desktop App may download updates from our official servers; every update package is checked for authenticity before it is installed.)~"},
{"11. Restriction of access and closing accounts", R"~(We may restrict or end your access if you breach these terms, misuse the Service, or where the law requires it. Where possible, we will tell you the reason beforehand and give you an opportunity to explain.

You may stop using the Service at any time and delete your account from the Settings page. Deleting your account removes the account and the data stored on your device; how cloud copies of your notes are handled is explained in the Privacy Policy.)~"},
{"12. Your responsibilities and rights", R"~(You are responsible for the use of the Service through your account, for the accuracy of the information you provide, and for how you use and share what the Service produces.

You have the right to clear information about the Service, to make complaints, to ask for incorrect content to be corrected, and to exercise your personal data rights as set out in the Privacy Policy.)~"},
{"13. Complaints and consultation", R"~(Complaints, questions and reports of content errors can be sent to {supportEmail}. Please describe the problem and, if you have one, include the reference code of a diagnostic report (starting with “ZQ-”) so that we can trace it.

We aim to reply within two working days, and we seek to resolve every complaint amicably. Your rights as a consumer under the applicable laws are not affected.)~"},
{"14. Changes to these terms and contact", R"~(We may update these terms as the Service or the law develops. The version and its effective date appear at the top of the document, and we announce significant changes in the App before they take effect.

If you continue to use the Service after a change takes effect, you are deemed to accept the new terms. Questions about these terms can be sent to {supportEmail}.)~"},
{"15. Disclaimer and provision without warranty", R"~(To the extent permitted by law, the Service is provided “as is” and “as available”. We do not warrant that AI answers, the catalogue or any other content are always accurate, complete, up to date or fit for a particular purpose.

The catalogue data is compiled carefully from bibliographic sources, but it may still contain errors in titles, authors' names, death dates or numbers of volumes. Please report any error you find so that we can correct it.)~"},
{"16. No fatwa and no professional advice", R"~(AI answers are not a fatwa, not a legal ruling, and not a substitute for the guidance of a teacher, a mufti or a qualified expert. For questions of worship, transactions, family matters, inheritance and anything else that affects the rights of others, consult scholars or a competent fatwa body.

Nor is the Service legal, medical, financial or other professional advice.)~"},
{"17. Responsibility for using the results", R"~(The decision to use, quote, teach or share anything the Service produces is entirely your responsibility. Check every quotation against its original source, and say that you were assisted by AI where that matters to your readers.)~"},
{"18. Limitation of liability", R"~(To the extent permitted by law, we are not liable for indirect, incidental or consequential losses, including loss of data, profit or reputation, arising from the use of or inability to use the Service, from AI answers, or from third-party services.

This limitation does not reduce any liability that cannot be limited by law, including liability for our wilful misconduct or gross negligence.)~"},
{"19. Indemnity for breach", R"~(If a third party brings a claim against us because, in using the Service, you breached these terms or the law or infringed the rights of others, you agree to indemnify us against that claim, including reasonable legal costs.)~"},
{"20. Events beyond our control", R"~(We are not liable for delays or failures in providing the Service caused by circumstances beyond our reasonable control, such as natural disasters, power or network outages, cyber attacks, failures of third-party providers, government measures or other emergencies.)~"},
{"21. Use from outside Indonesia", R"~(The Service is designed and operated from Indonesia. If you use it from another country, you are responsible for making sure that your use complies with local law. Some features or third-party services may not be available in every country.)~"},
{"22. Governing law and disputes", R"~(These terms are governed by the laws of the Republic of Indonesia. Both parties will first try to settle any dispute by mutual consultation.

If a dispute has not been settled within 30 days after one party raised it in writing, it may be brought before the competent district court in Indonesia. This does not affect your right to pursue consumer dispute resolution under the applicable regulations.)~"},
{"23. Final provisions", R"~(If any part of these terms is held invalid or unenforceable, the remaining parts stay in force. Our not exercising a right does not mean that we waive it.

These terms are available in Indonesian, English and Arabic. In case of any difference in interpretation, the Indonesian version prevails.)~"},
};

// The 18 rows follow kIndonesianPrivacy row for row, and facts must agree even where the wording
// differs: the 72 hours in section 16 are the "3 × 24 jam" of privacy_16. Some statements are also
// tied to kEnglishTerms. Section 11 there sends readers to this policy for what happens to cloud
// copies of notes, which section 9 answers, and the age limit of 18 stands in terms section 2 and
// in section 12 here. An edit to one of them needs the matching edit in the other document.
const Pair kEnglishPrivacy[] = {
{"1. Data controller and scope", R"~({operator}, located at {businessAddress}, is the personal data controller for Zarqelin AI. This policy explains the personal data we process when you use the Zarqelin AI desktop application (the “App”), the AI assistants within it, and our website.

This policy does not cover the Google services you open through the App, such as Google's sign-in pages and Google NotebookLM; those services are governed by Google's privacy policy.)~"},
{"2. The data we process", R"~(• Account data: the name, e-mail address, profile photo and user ID of your Google account when you sign in.
• Session data: a record of which Google account owns the web session in the App. Google's session cookies stay in the App's web storage on your device; we neither copy nor read them.
• Research notes: the answers, quotations, book cards and personal notes you save, with the times they were created and changed.
• Preferences: language, theme and reading font size, stored on your device.
• Technical data: the App version, the operating system, error records, sign-in failure reports, and the diagnostic reports you send.

We do not ask for and do not receive your Google password, one-time codes or payment card details.)~"},
{"3. Purposes and grounds of processing", R"~(We process data to:

• create and maintain your account and recognise you when you sign in again;
• open the AI assistants prepared for your account;
• store and synchronise your research notes;
• keep the Service secure and find and fix errors;
• respond to your questions, complaints and requests.

The grounds for this processing are the performance of our agreement with you (the Terms of Service), our legitimate interest in keeping the Service secure and of good quality, your consent for the diagnostic reports you choose to send, and compliance with legal obligations.)~"},
{"4. AI conversations and Google's role", R"~(The AI assistants are Google NotebookLM notebooks opened in the App under your own Google session. The questions you type and the answers generated are processed by Google under Google's terms and privacy policy, and are not stored on our servers.

The App only adjusts how those pages look on your device. The text of a conversation reaches us only if you save it as a note yourself. To decide which notebook to open for your account, the App sends your account identity to our server.

Avoid typing sensitive personal data, yours or anyone else's, into AI conversations.)~"},
{"5. Notes and storage on your device", R"~(Your notes are stored on your device, separately for each account. If you sign in with an account connected to our cloud service, your notes are also synchronised to a cloud database so that they are available on your other devices. Notes you delete are marked as deleted so that the deletion reaches your other devices as well.

The Google session, your preferences and the page cache are stored on your device. When you sign out, the App deletes the Google session from your device, together with its cookies, cache and web storage.)~"},
{"6. Recipients and service providers", R"~(We do not sell your personal data. Data is shared only with:

• Google LLC and its affiliates, for Sign in with Google, Google NotebookLM, and the cloud infrastructure (Firebase and Cloud Firestore) that holds accounts, synchronised notes and error records;
• server providers that run our services, bound by confidentiality agreements and processing data only on our instructions;
• competent authorities, where the law requires it.)~"},
{"7. Advertising, analytics and promotion", R"~(The App shows no advertising and installs no third-party advertising trackers or analytics tools. We do not profile you for marketing purposes.

Error records are used only to improve the App. We announce updates and new features inside the App; we do not send promotional e-mail without your consent.)~"},
{"8. Processing across borders", R"~(Google's infrastructure and our service providers may store or process data in data centres outside Indonesia. Where this happens, the data is covered by the contractual data protection safeguards of these providers, such as Google's data processing terms for its cloud services, in accordance with Indonesia's Personal Data Protection Law.)~"},
{"9. Retention", R"~(• Account data is kept for as long as your account is active.
• Synchronised notes are kept until you delete them or ask us to delete them.
• Error records and diagnostic reports are kept for at most 12 months and are then deleted or anonymised.
• Data on your device remains until you sign out, delete your account or remove the App.

Deleting your account in the App deletes your cloud account and the data on your device, but it does not automatically delete the cloud copies of your notes. Delete your notes before deleting your account, or send a request to {supportEmail}; we will delete them within 30 days, except where the law requires us to keep them longer.)~"},
{"10. Data security", R"~(Data is sent over encrypted connections (HTTPS). Access to the cloud database is restricted so that each account can read only its own notes. Before an error record is stored, tokens, cookies and codes are removed from it and e-mail addresses are masked.

App update packages are checked for authenticity before they are installed. Internal access to data is limited to the staff who need it to run the Service.)~"},
{"11. Your rights as a data subject", R"~(Under Indonesia's Personal Data Protection Law, you have the right to:

• be informed about the processing of your data and obtain a copy of it;
• correct inaccurate data;
• ask for your data to be deleted and for processing to end;
• withdraw any consent you have given;
• ask for processing to be suspended or restricted;
• receive your data in a commonly used format;
• object and lodge a complaint.)~"},
{"12. Users under 18", R"~(The Service is intended for users aged 18 and over. Users under 18 may use the Service only with the consent and supervision of a parent or guardian. If we learn that a child's data has been processed without such consent, we will delete it. Parents and guardians can contact us at {supportEmail}.)~"},
{"13. Contact and updates to this policy", R"~(Questions and requests about personal data can be sent to {supportEmail}.

We may update this policy. The version and its effective date appear at the top of the document, and we announce significant changes in the App before they take effect.)~"},
{"14. Legal basis and the operator's role", R"~(This policy is based on Indonesia's Law No. 27 of 2022 on Personal Data Protection, the Electronic Information and Transactions Law as amended, and Government Regulation No. 71 of 2019 on the Operation of Electronic Systems and Transactions.

For account data, notes and technical data, {operator} acts as the personal data controller. Google processes data as our processor for the cloud infrastructure, and as an independent controller for Google accounts and Google NotebookLM.)~"},
{"15. This website", R"~(This policy also covers our website, which provides information about Zarqelin AI and links to download it. It applies to the technical data that the website's servers record when you visit (such as IP address, browser type and time of access), which is used for security and maintenance, and to anything you send us through the website, which is used only to reply to you.)~"},
{"16. Notice of security incidents", R"~(If a personal data breach occurs, we will notify you and the competent authority in writing within 72 hours of becoming aware of it. The notice explains the data affected, when and how the incident happened, and the steps we have taken to handle it and recover.)~"},
{"17. How to exercise your rights", R"~(Send your request to {supportEmail} from your account's e-mail address and state which right you wish to exercise. To protect your data, we may ask you to verify your identity.

We aim to confirm receipt within two working days, and we complete the request within the period set by law. Some requests you can carry out yourself in the App: you can delete your notes, and you can delete your account from the Settings page. If you are not satisfied with our response, you may complain to the competent personal data protection authority.)~"},
{"18. Limits of protection", R"~(No system is completely immune to attack. We apply reasonable safeguards but cannot guarantee absolute security. Security also depends on you: lock your device, keep your Google account safe, and sign out of the App on shared devices.

We are not responsible for the privacy practices of third-party services you open, including Google's services, which are governed by their own policies.)~"},
};

// The number in a title is not the row number here. An unnumbered introduction comes first, so
// "Conduct 3" is the fourth row and matches guideline_04, "Adab 3". Two more unnumbered rows
// follow Conduct 8, which makes 11 rows in all. Match translations by position and not by the
// number shown. Conduct 8 is the one row with a placeholder, "{supportEmail}"; its braces and
// spelling have to stay exactly as they are, since it is a token to be replaced and not text to
// translate.
const Pair kEnglishGuideline[] = {
{"Principles and etiquette of seeking knowledge", R"~(Zarqelin AI is a reading aid: it helps you find passages, organise references and map out discussions in the classical texts. Sound understanding, a chain of scholarly transmission (sanad), and the formation of character and soul still come from qualified teachers.

This guide sums up the etiquette we hope every user will keep: a sincere intention, care in quoting, and respect for knowledge and for the scholars.)~"},
{"Conduct 1 · The AI is an aid, not a teacher", R"~(Use AI to speed up your search, not to replace your teacher.

The AI has no sanad, does not know your circumstances, and bears no responsibility for its answers. Treat its answer as a starting point for reading the book and asking your teacher, not as the final word.)~"},
{"Conduct 2 · Examine the text and its context", R"~(Read every quoted passage in the book itself, together with its context.

A sentence can change its meaning when it is taken out of its chapter, or away from the conditions and exceptions that accompany it. Check the edition and the page number as well, because printings differ.)~"},
{"Conduct 3 · Respect the schools of law and the experts", R"~(Present differences of opinion fairly and respectfully.

Differences among the schools of law and among scholars are part of the wealth of scholarship. Do not use AI answers to belittle a school, a scholar or any group, and do not attribute a view to a school without checking that school's authoritative works.)~"},
{"Conduct 4 · Honesty and scholarly trust", R"~(Quote honestly and cite your sources correctly.

Keep the book's text, the AI's summary and your own opinion clearly apart. Do not present AI output as your own reading, and do not cite a page you have not checked yourself.)~"},
{"Conduct 5 · Beware of machine errors", R"~(AI can be wrong in very convincing ways.

Common errors include quotations that do not exist, authors or titles mixed up, wrong death dates, and summaries that reverse the meaning. The more important the question, the more careful the checking it needs.)~"},
{"Conduct 6 · Honour the chain of transmission and learn from teachers", R"~(Knowledge is taken from teachers with a connected chain of transmission, not from a machine.

Attend circles of learning, read books in the presence of a teacher, and ask for guidance on difficult passages. AI can help you prepare and revise, but it does not replace learning directly from a teacher (talaqqi).)~"},
{"Conduct 7 · Guard your tongue and your hand", R"~(What you write and share is your responsibility.

Do not use AI output to insult, judge or declare others unbelievers. Before you share anything, ask yourself: is it true, is it beneficial, and is it said in a good way?)~"},
{"Conduct 8 · Courtesy in offering corrections", R"~(If you find a mistake, offer the correction courteously and with evidence.

This applies to AI errors, catalogue data and other people's writing alike. Report errors in texts or data in the App to {supportEmail}, naming the book, edition and page, so that we can check and correct them.)~"},
{"Limits of safe use", R"~(• Do not treat an AI answer as a fatwa, for yourself or for others.
• For worship, marriage, divorce, inheritance, transactions and anything else that affects the rights of others, ask scholars or a competent fatwa body.
• Do not type sensitive personal data into AI conversations.
• In a health, safety or legal emergency, contact the proper authorities at once.)~"},
{"When sharing the results", R"~(When you share a quotation or summary from the App:

• name the book, author, edition and page you have checked;
• say that the summary was assisted by AI where that matters to your readers;
• do not cut a text so that its meaning changes;
• respect the copyright in editions, critical editions and translations.)~"},
};

// These three rows repeat details found in other documents. The reply time of two working days
// also appears in terms section 13 and privacy section 17, and the "ZQ-" prefix of a report code
// also appears in terms section 13, so a change to either has to be made in each place. The
// support hours are written in the style of the language: 09:00–17:00 here and 09.00–17.00 in
// contact_02 are the same hours. The address and e-mail stay as placeholders, so no real contact
// detail is written into the row.
const Pair kEnglishContact[] = {
{"1. Help and complaints", R"~(Our support team can help you with:

• problems signing in, with the Google session, or with access to the AI assistants;
• notes that did not synchronise or have gone missing;
• questions about your account, privacy and data deletion;
• corrections to book texts, catalogue data or translations in the App;
• complaints about the Service.

If the App gave you the reference code of a diagnostic report (starting with “ZQ-”), please include it in your message.)~"},
{"2. Official channels", R"~(• Support e-mail: {supportEmail}, for help, privacy requests and reports of infringed rights.
• Business address: {businessAddress}.
• Support hours: Monday to Friday, 09:00–17:00 Western Indonesian Time (WIB), except national holidays.

We aim to reply within two working days of receiving your message.)~"},
{"3. Information security", R"~(Our team will never ask for your password, one-time codes or payment card details, whether by e-mail, by phone or on social media. Do not give these details to anyone, including people who claim to act for Zarqelin.

Use only our official address, {supportEmail}. If you receive a suspicious message in our name, ignore it and report it to us.)~"},
};
} // namespace

// Builds a new hash on each call and keeps no copy, so code that needs the texts often should hold
// on to the result. It reads only constant arrays and changes no shared state. The keys must be
// spelled exactly as in indonesian(), because the document name is how a translation is matched to
// its base; a misspelled key would leave that document without its English text under the expected
// name. The order of sections is kept inside each list, while the hash itself gives no order among
// the four documents. Placeholders are not replaced here.
QHash<QString, QList<LegalTables::Pair>> LegalTexts::english()
{
    // Each array turns into a std::span that takes its length from the array type, so
    // kEnglishTerms passes 23 rows without a count written by hand, and new rows are picked up
    // without a change here. That works only while the arrays themselves are passed; a bare
    // pointer would have lost the length. The four names have to stay distinct, because QHash
    // holds one value per key and a repeated name would replace the earlier list. A new document
    // needs its own entry here as well as its array.
    return {
        {QStringLiteral("terms"), pairs(kEnglishTerms)},
        {QStringLiteral("privacy"), pairs(kEnglishPrivacy)},
        {QStringLiteral("guideline"), pairs(kEnglishGuideline)},
        {QStringLiteral("contact"), pairs(kEnglishContact)},
    };
}

/*
 * Holds the fixed country table behind the members lists' "Location" column. Each row pairs a
 * two-letter code with a flag image number and a display name. The image numbers are computed at
 * compile time from kCountries, and static_asserts keep the numbering and the sort order that find
 * depends on. find looks a code up by binary search, and lan() gives a separate row for
 * local-network addresses.
 */
#include "location/CountryTable.h"

#include <algorithm>

namespace quorvane {
namespace {

// One source entry: whether a flag image exists for it decides whether it takes the next image
// number.
struct Country {
    std::string_view code;
    bool hasFlag;
    std::string_view location;
};

// The names are the ones players have always seen in this column; two of them carry a stray
// closing parenthesis that stays for the same reason.
constexpr std::array<Country, CountryTable::kRowCount> kCountries{{
    {"AD", true, "Andorra"},
    {"AE", true, "United Arab Emirates"},
    {"AF", true, "Afghanistan"},
    {"AG", true, "Antigua and Barbuda"},
    {"AI", true, "Anguilla"},
    {"AL", true, "Albania"},
    {"AM", true, "Armenia"},
    {"AO", true, "Angola"},
    {"AQ", false, "Antarctica"},
    {"AR", true, "Argentina"},
    {"AS", true, "American Samoa"},
    {"AT", true, "Austria"},
    {"AU", true, "Australia"},
    {"AW", true, "Aruba"},
    {"AX", true, "Åland Islands"},
    {"AZ", true, "Azerbaijan"},
    {"BA", true, "Bosnia and Herzegovina"},
    {"BB", true, "Barbados"},
    {"BD", true, "Bangladesh"},
    {"BE", true, "Belgium"},
    {"BF", true, "Burkina Faso"},
    {"BG", true, "Bulgaria"},
    {"BH", true, "Bahrain"},
    {"BI", true, "Burundi"},
    {"BJ", true, "Benin"},
    {"BL", false, "Saint Barthélemy"},
    {"BM", true, "Bermuda"},
    {"BN", true, "Brunei Darussalam"},
    {"BO", true, "Bolivia (Plurinational State of)"},
    {"BQ", false, "Bonaire, Sint Eustatius and Saba)"},
    {"BR", true, "Brazil"},
    {"BS", true, "Bahamas"},
    {"BT", true, "Bhutan"},
    {"BV", true, "Bouvet Island"},
    {"BW", true, "Botswana"},
    {"BY", true, "Belarus"},
    {"BZ", true, "Belize"},
    {"CA", true, "Canada"},
    {"CC", true, "Cocos (Keeling) Islands)"},
    {"CD", true, "Congo, Democratic Republic of the"},
    {"CF", true, "Central African Republic"},
    {"CG", true, "Congo"},
    {"CH", true, "Switzerland"},
    {"CI", true, "Côte d'Ivoire"},
    {"CK", true, "Cook Islands"},
    {"CL", true, "Chile"},
    {"CM", true, "Cameroon"},
    {"CN", true, "China"},
    {"CO", true, "Colombia"},
    {"CR", true, "Costa Rica"},
    {"CU", true, "Cuba"},
    {"CV", true, "Cabo Verde"},
    {"CW", true, "Curaçao"},
    {"CX", true, "Christmas Island"},
    {"CY", true, "Cyprus"},
    {"CZ", true, "Czechia"},
    {"DE", true, "Germany"},
    {"DJ", true, "Djibouti"},
    {"DK", true, "Denmark"},
    {"DM", true, "Dominica"},
    {"DO", true, "Dominican Republic"},
    {"DZ", true, "Algeria"},
    {"EC", true, "Ecuador"},
    {"EE", true, "Estonia"},
    {"EG", true, "Egypt"},
    {"EH", true, "Western Sahara"},
    {"ER", true, "Eritrea"},
    {"ES", true, "Spain"},
    {"ET", true, "Ethiopia"},
    {"FI", true, "Finland"},
    {"FJ", true, "Fiji"},
    {"FK", true, "Falkland Islands (Malvinas)"},
    {"FM", true, "Micronesia (Federated States of)"},
    {"FO", true, "Faroe Islands"},
    {"FR", true, "France"},
    {"GA", true, "Gabon"},
    {"GB", true, "United Kingdom of Great Britain and Northern Ireland"},
    {"GD", true, "Grenada"},
    {"GE", true, "Georgia"},
    {"GF", true, "French Guiana"},
    {"GG", false, "Guernsey"},
    {"GH", true, "Ghana"},
    {"GI", true, "Gibraltar"},
    {"GL", true, "Greenland"},
    {"GM", true, "Gambia"},
    {"GN", true, "Guinea"},
    {"GP", true, "Guadeloupe"},
    {"GQ", true, "Equatorial Guinea"},
    {"GR", true, "Greece"},
    {"GS", true, "South Georgia and the South Sandwich Islands"},
    {"GT", true, "Guatemala"},
    {"GU", true, "Guam"},
    {"GW", true, "Guinea-Bissau"},
    {"GY", true, "Guyana"},
    {"HK", true, "Hong Kong"},
    {"HM", true, "Heard Island and McDonald Islands"},
    {"HN", true, "Honduras"},
    {"HR", true, "Croatia"},
    {"HT", true, "Haiti"},
    {"HU", true, "Hungary"},
    {"ID", true, "Indonesia"},
    {"IE", true, "Ireland"},
    {"IL", true, "Israel"},
    {"IM", false, "Isle of Man"},
    {"IN", true, "India"},
    {"IO", true, "British Indian Ocean Territory"},
    {"IQ", true, "Iraq"},
    {"IR", true, "Iran (Islamic Republic of)"},
    {"IS", true, "Iceland"},
    {"IT", true, "Italy"},
    {"JE", false, "Jersey"},
    {"JM", true, "Jamaica"},
    {"JO", true, "Jordan"},
    {"JP", true, "Japan"},
    {"KE", true, "Kenya"},
    {"KG", true, "Kyrgyzstan"},
    {"KH", true, "Cambodia"},
    {"KI", true, "Kiribati"},
    {"KM", true, "Comoros"},
    {"KN", true, "Saint Kitts and Nevis"},
    {"KP", true, "Korea (Democratic People's Republic of)"},
    {"KR", true, "Korea, Republic of"},
    {"KW", true, "Kuwait"},
    {"KY", true, "Cayman Islands"},
    {"KZ", true, "Kazakhstan"},
    {"LA", true, "Lao People's Democratic Republic"},
    {"LB", true, "Lebanon"},
    {"LC", true, "Saint Lucia"},
    {"LI", true, "Liechtenstein"},
    {"LK", true, "Sri Lanka"},
    {"LR", true, "Liberia"},
    {"LS", true, "Lesotho"},
    {"LT", true, "Lithuania"},
    {"LU", true, "Luxembourg"},
    {"LV", true, "Latvia"},
    {"LY", true, "Libya"},
    {"MA", true, "Morocco"},
    {"MC", true, "Monaco"},
    {"MD", true, "Moldova, Republic of"},
    {"ME", true, "Montenegro"},
    {"MF", false, "Saint Martin (French part)"},
    {"MG", true, "Madagascar"},
    {"MH", true, "Marshall Islands"},
    {"MK", true, "North Macedonia"},
    {"ML", true, "Mali"},
    {"MM", true, "Myanmar"},
    {"MN", true, "Mongolia"},
    {"MO", true, "Macao"},
    {"MP", true, "Northern Mariana Islands"},
    {"MQ", true, "Martinique"},
    {"MR", true, "Mauritania"},
    {"MS", true, "Montserrat"},
    {"MT", true, "Malta"},
    {"MU", true, "Mauritius"},
    {"MV", true, "Maldives"},
    {"MW", true, "Malawi"},
    {"MX", true, "Mexico"},
    {"MY", true, "Malaysia"},
    {"MZ", true, "Mozambique"},
    {"NA", true, "Namibia"},
    {"NC", true, "New Caledonia"},
    {"NE", true, "Niger"},
    {"NF", true, "Norfolk Island"},
    {"NG", true, "Nigeria"},
    {"NI", true, "Nicaragua"},
    {"NL", true, "Netherlands"},
    {"NO", true, "Norway"},
    {"NP", true, "Nepal"},
    {"NR", true, "Nauru"},
    {"NU", true, "Niue"},
    {"NZ", true, "New Zealand"},
    {"OM", true, "Oman"},
    {"PA", true, "Panama"},
    {"PE", true, "Peru"},
    {"PF", true, "French Polynesia"},
    {"PG", true, "Papua New Guinea"},
    {"PH", true, "Philippines"},
    {"PK", true, "Pakistan"},
    {"PL", true, "Poland"},
    {"PM", true, "Saint Pierre and Miquelon"},
    {"PN", true, "Pitcairn"},
    {"PR", true, "Puerto Rico"},
    {"PS", true, "Palestine, State of"},
    {"PT", true, "Portugal"},
    {"PW", true, "Palau"},
    {"PY", true, "Paraguay"},
    {"QA", true, "Qatar"},
    {"RE", true, "Réunion"},
    {"RO", true, "Romania"},
    {"RS", true, "Serbia"},
    {"RU", true, "Russian Federation"},
    {"RW", true, "Rwanda"},
    {"SA", true, "Saudi Arabia"},
    {"SB", true, "Solomon Islands"},
    {"SC", true, "Seychelles"},
    {"SD", true, "Sudan"},
    {"SE", true, "Sweden"},
    {"SG", true, "Singapore"},
    {"SH", true, "Saint Helena, Ascension and Tristan da Cunha"},
    {"SI", true, "Slovenia"},
    {"SJ", true, "Svalbard and Jan Mayen"},
    {"SK", true, "Slovakia"},
    {"SL", true, "Sierra Leone"},
    {"SM", true, "San Marino"},
    {"SN", true, "Senegal"},
    {"SO", true, "Somalia"},
    {"SR", true, "Suriname"},
    {"SS", false, "South Sudan"},
    {"ST", true, "Sao Tome and Principe"},
    {"SV", true, "El Salvador"},
    {"SX", false, "Sint Maarten (Dutch part)"},
    {"SY", true, "Syrian Arab Republic"},
    {"SZ", true, "Eswatini"},
    {"TC", true, "Turks and Caicos Islands"},
    {"TD", true, "Chad"},
    {"TF", true, "French Southern Territories"},
    {"TG", true, "Togo"},
    {"TH", true, "Thailand"},
    {"TJ", true, "Tajikistan"},
    {"TK", true, "Tokelau"},
    {"TL", true, "Timor-Leste"},
    {"TM", true, "Turkmenistan"},
    {"TN", true, "Tunisia"},
    {"TO", true, "Tonga"},
    {"TR", true, "Turkey"},
    {"TT", true, "Trinidad and Tobago"},
    {"TV", true, "Tuvalu"},
    {"TW", true, "Taiwan, Province of China"},
    {"TZ", true, "Tanzania, United Republic of"},
    {"UA", true, "Ukraine"},
    {"UG", true, "Uganda"},
    {"UM", true, "United States Minor Outlying Islands"},
    {"US", true, "United States of America"},
    {"UY", true, "Uruguay"},
    {"UZ", true, "Uzbekistan"},
    {"VA", true, "Holy See"},
    {"VC", true, "Saint Vincent and the Grenadines"},
    {"VE", true, "Venezuela (Bolivarian Republic of)"},
    {"VG", true, "Virgin Islands (British)"},
    {"VI", true, "Virgin Islands (U.S.)"},
    {"VN", true, "Viet Nam"},
    {"VU", true, "Vanuatu"},
    {"WF", true, "Wallis and Futuna"},
    {"WS", true, "Samoa"},
    {"YE", true, "Yemen"},
    {"YT", true, "Mayotte"},
    {"ZA", true, "South Africa"},
    {"ZM", true, "Zambia"},
    {"ZW", true, "Zimbabwe"},
}};

// A constexpr linear search, so buildRows can use it at compile time.
constexpr bool isUnusedFlagImage(int image) {
    return std::find(CountryTable::kUnusedFlagImages.begin(), CountryTable::kUnusedFlagImages.end(),
                     image) != CountryTable::kUnusedFlagImages.end();
}

// Flag images follow the codes in order, stepping over the images that belong to no code, so
// the image list and the table stay in step.
constexpr std::array<CountryTable::Row, CountryTable::kRowCount> buildRows() {
    // Starts from rows of default values, which constexpr code needs before filling them in.
    std::array<CountryTable::Row, CountryTable::kRowCount> rows{};
    // Only rows with a flag advance `next`. "AQ" gets kNoFlag and leaves `next` where it is for
    // "AR".
    int next = CountryTable::kFirstFlagImage;
    for (std::size_t i = 0; i < kCountries.size(); ++i) {
        int flagImage = CountryTable::kNoFlag;
        if (kCountries[i].hasFlag) {
            // An image listed as unused is skipped before assignment, so the next flagged code
            // takes the image after it.
            while (isUnusedFlagImage(next)) {
                ++next;
            }
            // Takes the current image and moves on, so no two rows share an image.
            flagImage = next++;
        }
        rows[i] = {kCountries[i].code, flagImage, kCountries[i].location};
    }
    return rows;
}

// Built at compile time, so the table costs no start-up work.
constexpr std::array<CountryTable::Row, CountryTable::kRowCount> kRows = buildRows();

// Adding or removing a flagged row without matching the image list breaks the build instead of
// shifting every later flag.
static_assert(kRows.back().flagImage == CountryTable::kLastFlagImage);
// find's lower_bound depends on this order, so an entry out of place fails to compile instead of
// going missing at run time.
static_assert(std::is_sorted(kRows.begin(), kRows.end(),
                             [](const auto& a, const auto& b) { return a.code < b.code; }));

}  // namespace

// A string_view need not be terminated, so its size is passed explicitly; the names are read as
// UTF-8.
QString CountryTable::Row::locationText() const {
    return QString::fromUtf8(location.data(), static_cast<qsizetype>(location.size()));
}

// The span has a fixed extent, so callers see the row count in its type.
std::span<const CountryTable::Row, CountryTable::kRowCount> CountryTable::rows() {
    return kRows;
}

const CountryTable::Row* CountryTable::find(QStringView code) {
    // Two characters, both in ASCII, so narrowing each to char below loses nothing. Anything else,
    // including an empty code, gives nullptr.
    if (code.size() != 2 || code[0].unicode() > 127 || code[1].unicode() > 127) {
        return nullptr;
    }
    const char text[2] = {static_cast<char>(code[0].unicode()),
                          static_cast<char>(code[1].unicode())};
    const std::string_view wanted(text, 2);
    // Binary search over the sorted codes. The comparison is case-sensitive, so "us" does not find
    // "US".
    const auto found =
        std::lower_bound(kRows.begin(), kRows.end(), wanted,
                         [](const Row& row, std::string_view c) { return row.code < c; });
    // lower_bound lands on the first code not below the wanted one, so an exact match is still
    // needed. A lookup for "ZZ" ends at kRows.end().
    return found != kRows.end() && found->code == wanted ? &*found : nullptr;
}

const CountryTable::Row& CountryTable::lan() {
    // Its empty code means find never returns this row: it is reached only through lan().
    static constexpr Row kLan{"", kNoFlag, "LAN"};
    return kLan;
}

}  // namespace quorvane

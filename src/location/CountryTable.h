// The countries the members lists can show in their "Location" column: for each ISO 3166-1
// alpha-2 code, the flag's image in MemberIcons and the name shown beside it.
#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <span>
#include <string_view>

namespace quorvane {

class CountryTable {
  public:
    static constexpr int kRowCount = 249;
    static constexpr int kNoFlag = -1;
    // The first and last flag images; every image in between belongs to one code, except these.
    static constexpr int kFirstFlagImage = 2;
    static constexpr int kLastFlagImage = 248;
    static constexpr std::array<int, 7> kUnusedFlagImages{9, 38, 67, 71, 72, 195, 241};

    struct Row {
        std::string_view code;      // two capitals
        int flagImage;              // kNoFlag for the codes without a flag
        std::string_view location;  // UTF-8, shown exactly as written, odd parentheses included

        QString locationText() const;
    };

    // Every row, in ascending order of the code.
    static std::span<const Row, kRowCount> rows();

    // The row of `code`, compared exactly (capitals and all); nullptr when there is none.
    static const Row* find(QStringView code);

    // What an address of a local network shows: "LAN", without a flag.
    static const Row& lan();
};

}  // namespace quorvane

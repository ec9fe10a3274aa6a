// The church's identity and vocabulary: one record, stored as the single settings row.
// A plain value so it can be copied into documents and replies without touching the store.
#pragma once
#include <string>

namespace orvela {

struct ChurchSettings {
  std::string church_name;
  std::string denomination;
  std::string motto;
  std::string address_line;
  std::string phone_email;
  std::string giving_note;
  std::string logo_data_uri;
  std::string brand_color;
  std::string group_singular;
  std::string group_plural;
  std::string project_term;
  std::string fund1_label;
  std::string fund2_label;
  std::string fund3_label;
  std::string fund4_label;
  std::string fund5_label;
  std::string sign1_title;
  std::string sign2_title;
  std::string sign3_title;
};

}  // namespace orvela

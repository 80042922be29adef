#pragma once

#include <array>
#include <string>
#include <string_view>

// The analytics services' configuration. Secrets: never write these values to the log.
struct BRDAnalyticsDataClass {
  std::string af_appid;   // AppsFlyer application id
  std::string af_devenv;  // AppsFlyer developer key
  std::string um_appid;   // Umeng application key

  struct Field {
    std::string_view name;
    std::string BRDAnalyticsDataClass::*member;
  };
  // The fields in declaration order, by name.
  static constexpr std::array<Field, 3> kFields{{
      {"af_appid", &BRDAnalyticsDataClass::af_appid},
      {"af_devenv", &BRDAnalyticsDataClass::af_devenv},
      {"um_appid", &BRDAnalyticsDataClass::um_appid},
  }};
};

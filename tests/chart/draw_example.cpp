// Draws the README's example chart (outpatient visits per clinic, as the demo's summary job
// reports them) into the file named on the command line: chart_draw_example OUT.png [line]
#include <cstdio>
#include <fstream>
#include <string>

#include "chart/chart.h"

using namespace varnock::chart;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUT.png [line]\n", argv[0]);
    return 2;
  }
  // Only the exact word line picks the line chart; a missing or different second argument gives
  // the bar chart.
  const bool line = argc > 2 && std::string(argv[2]) == "line";
  ChartData data;
  if (line) {
    // Hours 7 to 18 give twelve labels, one for each value in both series below. Hours under 10
    // get a leading zero, so 7 becomes "07:00".
    for (int hour = 7; hour <= 18; ++hour) {
      data.labels.push_back((hour < 10 ? "0" : "") + std::to_string(hour) + ":00");
    }
    // The second series has nullopt at its fourth place, 10:00: an hour without a number, which is
    // not the same as zero.
    data.series = {{"ผู้ป่วยนอก", {12, 48, 95, 130, 118, 62, 40, 88, 102, 76, 45, 20}},
                   {"ผู้ป่วยใน", {3, 5, 9, std::nullopt, 11, 8, 6, 7, 10, 9, 4, 2}}};
  } else {
    data.labels = {"อายุรกรรม", "ศัลยกรรม", "กุมารเวชกรรม", "สูติ-นรีเวช",
                   "ทันตกรรม",  "จักษุ",     "หู คอ จมูก",    "ออร์โธปิดิกส์"};
    data.series = {{"ผู้ป่วยนอก", {1245, 812, 604, 455, 392, 288, 190, 356}},
                   {"นัดล่วงหน้า", {320, 145, 98, 120, 210, 64, 40, 88}}};
  }
  data.total_rows = data.labels.size();
  const ChartPicture picture = draw_chart(
      line ? ChartKind::line : ChartKind::bar, data,
      {"สรุปผู้ป่วยนอกรายคลินิก", "18 ธ.ค. 2569 08:00 น. (เวลากรุงเทพฯ)"}, VARNOCK_BINARY_DIR "/fonts");
  // An empty png means the drawing failed. Returning before the stream is opened leaves an
  // existing output file as it was.
  if (picture.png.empty()) {
    std::fprintf(stderr, "%s\n", picture.failure.c_str());
    return 1;
  }
  std::ofstream out(argv[1], std::ios::binary);
  out.write(picture.png.data(), static_cast<std::streamsize>(picture.png.size()));
  return out ? 0 : 1;
}

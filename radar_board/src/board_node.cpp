// The terminal board: the rows of the "Radar Check" panel in a terminal,
// redrawn in place (ANSI) four times a second, for a crew on a laptop over
// SSH; when standard output is not a terminal, the board as plain lines once
// a second. Ends on Ctrl-C or SIGTERM with the last board.
//
//   rosrun radar_board board _radars:=0,1,2 [_period:=S]
//       [_sensors_file:=sensors.yaml _calib_file_path:=radars.conf]
//
// ~radars           the radars shown: a number, a list or a string "0,1,2" (default 0)
// ~period           seconds between two boards (default 0.25 on a terminal, else 1)
// ~sensors_file     each radar's field of view and range, the file drive_report
//                   --sensors reads (default "": the simulator's 120 degrees, 150 m)
// ~calib_file_path  the gates' calibration file, each radar's mounting (default
//                   "": no radar is OUT OF VIEW)
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <ros/ros.h>

#include "radar_board/board_feed.h"
#include "radar_names/radar_list.h"

namespace
{
std::atomic<bool> g_stop(false);

void onSignal(int) { g_stop = true; }

// The line count of `text`.
int lines(const std::string& text)
{
  int n = 0;
  for (char c : text)
    n += c == '\n';
  return n;
}
}  // namespace

int main(int argc, char** argv)
{
  // The private parameters come from the command line's _name:=value only,
  // taken out before ros::init, which would otherwise set them on the master
  // (and wait for one). The ROS node starts on the feed's thread once a
  // master answers, so that the board shows a missing master instead of
  // waiting for one.
  std::vector<int> radars{0};
  const bool ansi = isatty(STDOUT_FILENO) && std::string(getenv("TERM") ? getenv("TERM") : "dumb") != "dumb";
  double period = ansi ? 0.25 : 1.0;
  std::string sensors_file, calib_file;
  int kept = 1;
  for (int i = 1; i < argc; ++i)
  {
    const std::string arg = argv[i];
    const size_t assign = arg.find(":=");
    if (arg.size() < 2 || arg[0] != '_' || arg[1] == '_' || assign == std::string::npos)
    {
      argv[kept++] = argv[i];
      continue;
    }
    const std::string name = arg.substr(1, assign - 1), value = arg.substr(assign + 2);
    std::string error;
    if (name == "radars")
    {
      if (!radar_names::parseRadars(XmlRpc::XmlRpcValue(value), radars, error))
      {
        std::fprintf(stderr, "board: ~radars: %s\n", error.c_str());
        return 2;
      }
    }
    else if (name == "period")
    {
      char* end = nullptr;
      period = std::strtod(value.c_str(), &end);
      if (value.empty() || *end != '\0' || !(period > 0))
      {
        std::fprintf(stderr, "board: ~period must be a positive number of seconds, not \"%s\"\n", value.c_str());
        return 2;
      }
    }
    else if (name == "sensors_file")
      sensors_file = value;
    else if (name == "calib_file_path")
      calib_file = value;
    else
    {
      std::fprintf(stderr,
                   "board: unknown parameter ~%s (there are ~radars, ~period, ~sensors_file and ~calib_file_path)\n",
                   name.c_str());
      return 2;
    }
  }
  radar_board::ViewModel view;
  const std::string view_error = radar_board::loadViewModel(sensors_file, calib_file, radars, view);
  if (!view_error.empty())
  {
    std::fprintf(stderr, "board: %s\n", view_error.c_str());
    return 2;
  }
  argc = kept;
  ros::init(argc, argv, "board", ros::init_options::AnonymousName | ros::init_options::NoSigintHandler);
  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);

  radar_board::BoardFeed feed(radars, view);
  int drawn = 0;  // lines of the board on the terminal, redrawn in place
  while (!g_stop && !ros::isShuttingDown())
  {
    const radar_board::BoardFeed::Snapshot s = feed.snapshot();
    const std::string status = s.status.empty() ? "radar check board, ROS master " + ros::master::getURI() : s.status;
    const std::string text = radar_board::boardText(s.rows, status, ansi);
    if (ansi && drawn > 0)
      std::printf("\033[%dA", drawn);
    std::fputs(text.c_str(), stdout);
    if (ansi)
      std::fputs("\033[J", stdout);  // a shorter board leaves nothing below
    std::fflush(stdout);
    drawn = lines(text);
    for (double slept = 0; slept < period && !g_stop; slept += 0.05)
      ros::WallDuration(std::min(0.05, period - slept)).sleep();
  }
  if (ros::isStarted())
    ros::shutdown();
  return 0;
}

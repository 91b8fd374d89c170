// Process entry of check_setup: checks a site file and a calibration file
// before a drive (setup_check.h); needs no master.
#include <iostream>
#include <string>
#include <vector>

#include "area_gate/setup_check.h"

int main(int argc, char** argv)
{
  CheckSetupOptions options;
  const std::string error = parseCheckSetupArguments(std::vector<std::string>(argv + 1, argv + argc), options);
  if (options.help)
  {
    std::cout << kCheckSetupUsage;
    return 0;
  }
  if (!error.empty())
  {
    std::cerr << "check_setup: " << error << "\n" << kCheckSetupUsage;
    return 2;
  }
  return runCheckSetup(options, std::cout);
}

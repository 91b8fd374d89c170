// The table of the gate's private parameters and the defaults it gives.
#include "area_gate/gate_parameter_table.h"

#include <sstream>

#include <radar_names/topics.h>

using area_gate::GateParameters;

namespace
{
using P = GateParameter;

// An entry without a member and without a default.
P entry(const char* name, P::Type type, const char* unit, const char* meaning, int report_place)
{
  // Value-initialised, so the member pointers a helper does not set stay null. gateParameterText()
  // and the text_then tests depend on that.
  P p{};
  p.name = name;
  p.type = type;
  p.unit = unit;
  p.meaning = meaning;
  p.report_place = report_place;
  return p;
}

// A null `member` means that the value lives outside GateParameters, in the caller's
// calib_file_path. A non-null `then` names another text parameter whose current value is appended
// to the default.
P text(const char* name, P::Type type, std::string GateParameters::*member, const char* fallback, const char* then,
       const char* unit, const char* meaning, int report_place)
{
  P p = entry(name, type, unit, meaning, report_place);
  p.text = member;
  p.text_default = fallback;
  p.text_then = then;
  return p;
}

P real(const char* name, double GateParameters::*member, double fallback, const char* unit, const char* meaning,
       int report_place)
{
  P p = entry(name, P::kDouble, unit, meaning, report_place);
  p.real = member;
  p.number = fallback;
  return p;
}

P single(const char* name, float GateParameters::*member, double fallback, const char* unit, const char* meaning,
         int report_place)
{
  P p = entry(name, P::kFloat, unit, meaning, report_place);
  p.single = member;
  // Held as the double it was given and narrowed to float only when the default is applied.
  p.number = fallback;
  return p;
}

P integer(const char* name, int GateParameters::*member, int fallback, const char* unit, const char* meaning,
          int report_place)
{
  P p = entry(name, P::kInt, unit, meaning, report_place);
  p.integer = member;
  // Shares the number field with the floating point types and is cast back to int where it is
  // used.
  p.number = fallback;
  return p;
}

P list(const char* name, std::vector<double> GateParameters::*member, const char* unit, const char* meaning,
       int report_place)
{
  P p = entry(name, P::kDoubleList, unit, meaning, report_place);
  p.list = member;
  return p;
}
}  // namespace

// The table is built on the first call and never changes, so references and pointers to its
// entries stay valid while the program runs. Being local to the function, it is ready even for a
// GateParameters constructed during static initialisation.
const std::vector<GateParameter>& gateParameters()
{
  // Order matters: radar_num must stand before pub_name, whose default is built from it. The last
  // argument of an entry is its report place, which runs from 1 to 15 independently of table
  // order; the three text entries share 0.
  static const std::vector<GateParameter> table = {
      text("radar_num", P::kTextOrInteger, &GateParameters::radar_num, "1", nullptr, "",
           "radar number 0 to 5: topic suffix and calibration entry", 0),
      text("pub_name", P::kText, &GateParameters::pub_name, radar_names::kCloudPrefix, "radar_num", "",
           "frame id of the published cloud (not its topic)", 0),
      single("area_times", &GateParameters::area_times, 1.0, "factor", "scale of the check area", 8),
      real("target_longitude", &GateParameters::target_longitude, 0.0, "degrees", "longitude of the surveyed object",
           2),
      real("target_latitude", &GateParameters::target_latitude, 0.0, "degrees", "latitude of the surveyed object", 3),
      single("dis_x_far", &GateParameters::dis_x_far, 1.0, "m", "rectangle extent beyond the object", 4),
      single("dis_x_close", &GateParameters::dis_x_close, 1.0, "m", "rectangle extent short of the object", 5),
      single("dis_y_left", &GateParameters::dis_y_left, 1.0, "m", "rectangle extent to the left", 6),
      single("dis_y_right", &GateParameters::dis_y_right, 1.0, "m", "rectangle extent to the right", 7),
      single("tolerantV", &GateParameters::tolerantV, 1.0, "fraction", "relative width of the radial speed band", 9),
      integer("polygon_method", &GateParameters::polygon_method, 1, "",
              "0: rectangle around the object; 1: polygon of vertex_list", 1),
      list("vertex_list", &GateParameters::vertex_list, "degrees", "polygon vertices, longitude then latitude for each",
           14),
      integer("check_frame_count", &GateParameters::check_frame_count, 3, "frames",
              "frames of the window that must keep a target for pass", 10),
      integer("check_frame_number", &GateParameters::check_frame_number, 5, "frames",
              "length of the window of recent frames", 11),
      single("enlarge_angle", &GateParameters::enlarge_angle, 0.0, "degrees", "direction of the polygon stretch", 12),
      single("enlarge_times", &GateParameters::enlarge_times, 1.0, "factor",
             "stretch of the polygon along enlarge_angle", 13),
      real("max_pair_offset", &GateParameters::max_pair_offset, 0.1, "s",
           "largest distance of a frame's stamp from its chassis sample's; 0: no bound", 15),
      text("calib_file_path", P::kText, nullptr, "default.conf", nullptr, "",
           "calibration file; relative to the working directory", 0),
  };
  return table;
}

// Matches the exact name and returns null for an unknown one.
const GateParameter* findGateParameter(const std::string& name)
{
  for (const GateParameter& p : gateParameters())
    if (name == p.name)
      return &p;
  return nullptr;
}

// Meant for the two text types only: an entry of another type has no text member and would yield
// calib_file_path.
std::string& gateParameterText(const GateParameter& p, GateParameters& gate, std::string& calib_file_path)
{
  return p.text != nullptr ? gate.*p.text : calib_file_path;
}

void setGateParameterDefault(const GateParameter& p, GateParameters& gate, std::string& calib_file_path)
{
  switch (p.type)
  {
    case P::kText:
    case P::kTextOrInteger:
    {
      std::string value = p.text_default;
      // The named parameter must be in the table and have a text member, and it must already hold
      // its value. With radar_num at "1", pub_name becomes kCloudPrefix followed by 1.
      if (p.text_then != nullptr)
        value += gate.*findGateParameter(p.text_then)->text;
      gateParameterText(p, gate, calib_file_path) = value;
      return;
    }
    case P::kDouble:
      gate.*p.real = p.number;
      return;
    case P::kFloat:
      gate.*p.single = static_cast<float>(p.number);
      return;
    case P::kInt:
      gate.*p.integer = static_cast<int>(p.number);
      return;
    case P::kDoubleList:
      (gate.*p.list).clear();
      return;
  }
}

// Describes the default rather than computing it: an appended parameter is shown by name, so
// pub_name gives the quoted prefix, then + radar_num.
std::string gateParameterDefaultText(const GateParameter& p)
{
  switch (p.type)
  {
    case P::kText:
    case P::kTextOrInteger:
      return std::string("\"") + p.text_default + "\"" +
             (p.text_then != nullptr ? std::string(" + ") + p.text_then : "");
    case P::kInt:
      return std::to_string(static_cast<int>(p.number));
    case P::kDouble:
    case P::kFloat:
    {
      std::ostringstream s;
      s << p.number;
      const std::string text = s.str();
      // Keeps a whole number recognisable as floating point: 1 is written 1.0, while 0.1 and 1e-07
      // stay as they are.
      return text.find_first_of(".e") == std::string::npos ? text + ".0" : text;
    }
    case P::kDoubleList:
      return "empty";
  }
  // Reached only if the type is none of the listed values.
  return "";
}

namespace area_gate
{
// Takes the defaults from the table, so they are stated in one place. The pass runs in table
// order, which gives radar_num its value before pub_name uses it.
GateParameters::GateParameters()
{
  // Receives the default of the one entry that is not a member, and is then dropped.
  std::string calib_file_path;
  for (const GateParameter& p : gateParameters())
    setGateParameterDefault(p, *this, calib_file_path);
}
}  // namespace area_gate

/*
 * Maps each protocol field to the member of the engine's state, or of its pending surface request,
 * that holds it. The answer is a SettingPlace with one member's pointer or span set, or two
 * integers for the geometry. Small helpers build a place of each kind. setting_place handles the
 * state's own fields and hands every other field to request_place, which covers the "S" group's
 * fields and gives an empty place for anything else. Callers read and write through the place, so
 * its pointers are valid only while the state lives.
 */
#include "engine/setting_place.h"

namespace {

using protocol::Field;

SettingPlace number(double& member) {
  SettingPlace place;
  place.number = &member;
  return place;
}

SettingPlace integer(int& member) {
  SettingPlace place;
  place.integer = &member;
  return place;
}

// The same integer pointer as integer(); only the on_off flag marks the member as a switch kept as
// 0 or 1.
SettingPlace on_off(int& member) {
  SettingPlace place = integer(member);
  place.on_off = true;
  return place;
}

SettingPlace text(std::span<char> member) {
  SettingPlace place;
  place.text = member;
  return place;
}

// The canvas's width and height, as a geometry line gives them.
SettingPlace size(int& width, int& height) {
  // The width takes the integer slot and the height sits beside it, so a reader that only looks at
  // integer still gets the width.
  SettingPlace place = integer(width);
  place.height = &height;
  return place;
}

// The further surface that an "S" group describes.
SettingPlace request_place(EngineSettings::SurfaceRequest& request,
                           Field field) {
  SurfaceDescription& d = request.description;
  // The slot and the kind word live on the request itself; every other field goes into its
  // description, whose u and v ranges are stored as separate low and high numbers.
  switch (field) {
    case Field::surface_slot:
      return integer(request.slot);
    case Field::surface_kind:
      return text(request.kind);
    case Field::surface_text:
      return text(d.text);
    case Field::surface_y:
      return text(d.y_text);
    case Field::surface_z:
      return text(d.z_text);
    case Field::u_low:
      return number(d.u.low);
    case Field::u_high:
      return number(d.u.high);
    case Field::v_low:
      return number(d.v.low);
    case Field::v_high:
      return number(d.v.high);
    case Field::surface_file:
      return text(d.file);
    case Field::surface_colour:
      return text(d.colour);
    case Field::surface_shown:
      return on_off(d.shown);
    // Any field that no group names gets a place whose pointers are all null and whose span is
    // empty, which is how setting_place reports none.
    default:
      return {};
  }
}

}  // namespace

SettingPlace setting_place(EngineState& s, protocol::Field field) {
  switch (field) {
    case Field::xrot:
      return number(s.xrot);
    case Field::yrot:
      return number(s.yrot);
    case Field::zrot:
      return number(s.zrot);
    case Field::zoom:
      return number(s.zoom);
    case Field::exag:
      return number(s.exag);
    case Field::minx:
      return number(s.minx);
    case Field::maxx:
      return number(s.maxx);
    case Field::miny:
      return number(s.miny);
    case Field::maxy:
      return number(s.maxy);
    case Field::text_size:
      return number(s.text_size);
    case Field::res:
      return integer(s.res);
    case Field::geometry:
      // Geometry is the only field that maps to two members.
      return size(s.canvas_width, s.canvas_height);
    case Field::hidden_lines:
      return on_off(s.hidden_lines);
    case Field::axis_numbers:
      return on_off(s.axis_numbers);
    case Field::height_colours:
      return on_off(s.height_colours);
    case Field::show_surface:
      // The first surface's switch, text and colour live in its description, as a further
      // surface's do, not in plain state members.
      return on_off(s.first.description.shown);
    case Field::show_points:
      return on_off(s.show_points);
    case Field::show_axes:
      return on_off(s.show_axes);
    case Field::function_text:
      return text(s.first.description.text);
    case Field::color:
      return text(s.first.description.colour);
    case Field::point_color:
      return text(s.point_color);
    case Field::line_color:
      return text(s.line_color);
    case Field::data_file:
      return text(s.data_file);
    case Field::background:
      return text(s.background);
    case Field::view_path:
      return text(s.view_path);
    case Field::picture_file:
      return text(s.picture_file);
    default:
      // Fields not handled here fall through to the surface request, so a field of neither kind
      // comes back empty from there.
      return request_place(s.surface_request, field);
  }
}

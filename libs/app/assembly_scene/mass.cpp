/*
 * Sums the mass, centre and inertia of an assembly from its placed instances. Each part is
 * measured once at unit density and kept in the caller's cache; every instance then scales that
 * result by its material's density and turns it into assembly coordinates. The totals need
 * separate passes in a fixed order, because the centre divides by the total mass and the inertia
 * is taken about the finished centre.
 */
#include "app/assembly_scene/mass.hpp"

#include <algorithm>
#include <cmath>

#include "app/rebuild/body_workers.hpp"

namespace vx::app {
namespace {

using M3 = std::array<double, 9>;

// Row-major rotation matrix of a quaternion stored x, y, z, w. It is normalised here, and one of
// zero or non-finite length gives the identity instead of NaNs that would spread through the
// totals.
M3 rotation_of(const std::array<double, 4>& quaternion) {
  const double n = std::sqrt(quaternion[0] * quaternion[0] + quaternion[1] * quaternion[1] +
                             quaternion[2] * quaternion[2] + quaternion[3] * quaternion[3]);
  if (!(n > 0.0) || !std::isfinite(n)) return {1, 0, 0, 0, 1, 0, 0, 0, 1};
  const double x = quaternion[0] / n, y = quaternion[1] / n, z = quaternion[2] / n, w = quaternion[3] / n;
  return {1 - 2 * (y * y + z * z), 2 * (x * y - z * w),     2 * (x * z + y * w),
          2 * (x * y + z * w),     1 - 2 * (x * x + z * z), 2 * (y * z - x * w),
          2 * (x * z - y * w),     2 * (y * z + x * w),     1 - 2 * (x * x + y * y)};
}

M3 multiply(const M3& a, const M3& b) {
  M3 out{};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      for (int k = 0; k < 3; ++k) out[r * 3 + c] += a[r * 3 + k] * b[k * 3 + c];
  return out;
}

M3 transpose(const M3& a) { return {a[0], a[3], a[6], a[1], a[4], a[7], a[2], a[5], a[8]}; }

// One instance in assembly coordinates, with its inertia still about its own centre of mass.
struct Weighed {
  double mass = 0.0;
  std::array<double, 3> centre{};
  M3 inertia{};
};

}  // namespace

AssemblyMassProperties assembly_mass_properties(std::span<const doc::Part> parts,
                                                const assembly::PartTopologies& models,
                                                std::span<const SceneInstance> instances,
                                                std::vector<PartMass>& cache) {
  AssemblyMassProperties out;
  out.instance_count = instances.size();
  // Entries are indexed by part, and resizing keeps the ones already measured.
  cache.resize(parts.size());
  std::vector<Weighed> weighed;
  for (const SceneInstance& inst : instances) {
    // A dangling part index, possible after an unchecked merge of the assembly's record, weighs nothing.
    if (inst.part >= parts.size()) continue;
    const doc::Part& part = parts[inst.part];
    // The list is by name, so two parts sharing a name appear once. Instances left out here still
    // count in instance_count but not in weighed_count.
    if (!part.material) {
      if (std::find(out.unweighed_parts.begin(), out.unweighed_parts.end(), part.name) == out.unweighed_parts.end())
        out.unweighed_parts.push_back(part.name);
      continue;
    }
    const features::SharedBody model = inst.part < models.size() ? models[inst.part] : nullptr;
    if (!model) continue;
    PartMass& entry = cache[inst.part];
    // Compares the identity of the shared object, not its contents. A failed measurement is stored
    // as an empty outcome, so it is not tried again until the part gets a new model.
    if (!entry || entry->first != model) {
      std::vector<BodyMassRecord> measured = measure_bodies({BodyItem{inst.part, model}}, 1);
      PartMassOutcome outcome;
      if (!measured.empty() && measured.front().computed) outcome = measured.front().properties;
      entry = std::pair{model, outcome};
    }
    if (!entry->second) continue;
    const kernel::adapter::MassProperties& p = *entry->second;
    // Turns a density in kg/m³ into kg/mm³: 7850 becomes 0.00000785, so a 100 mm cube of 1000000
    // mm³ weighs 7.85 kg.
    const double f = part.material->density * 1e-9;
    const M3 r = rotation_of(inst.rotation);
    Weighed w;
    w.mass = f * p[0];
    for (int i = 0; i < 3; ++i)
      w.centre[i] = r[i * 3] * p[2] + r[i * 3 + 1] * p[3] + r[i * 3 + 2] * p[4] + inst.translation[i];
    M3 local{};
    for (int i = 0; i < 9; ++i) local[i] = f * p[5 + i];
    // R·I·Rᵀ expresses the inertia along the assembly's axes; the translation plays no part until
    // the shift to the common centre below.
    w.inertia = multiply(multiply(r, local), transpose(r));
    weighed.push_back(w);
  }
  out.weighed_count = weighed.size();
  for (const Weighed& w : weighed) out.mass += w.mass;
  // With nothing weighed the centre and inertia stay zero, and the division by the total mass is
  // avoided.
  if (!(out.mass > 0.0)) return out;
  for (const Weighed& w : weighed)
    for (int i = 0; i < 3; ++i) out.center_of_mass[i] += w.mass * w.centre[i] / out.mass;
  // Parallel axis theorem, adding m(|d|²·1 - d·dᵀ): 2 kg at d = (3, 0, 0) adds nothing to xx and
  // 18 to both yy and zz.
  for (const Weighed& w : weighed) {
    std::array<double, 3> d{};
    for (int i = 0; i < 3; ++i) d[i] = w.centre[i] - out.center_of_mass[i];
    const double d2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c)
        out.inertia[r * 3 + c] += w.inertia[r * 3 + c] + w.mass * ((r == c ? d2 : 0.0) - d[r] * d[c]);
  }
  return out;
}

}  // namespace vx::app

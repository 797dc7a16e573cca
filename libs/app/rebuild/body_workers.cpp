#include "app/rebuild/body_workers.hpp"

#include "kernel/bridge/shape.hpp"
#include "tessellate/refine.hpp"

namespace vx::app {

std::vector<TessellatedBody> tessellate_bodies(std::vector<BodyItem> items, std::size_t threads) {
  jobs::Guarded<std::vector<BodyItem>> queue(std::move(items));
  jobs::Guarded<std::vector<TessellatedBody>> results;
  jobs::parallel_queue(
      queue, results,
      [](BodyItem item) -> std::optional<TessellatedBody> {
        kernel::bridge::init_kernel_thread();
        const kernel::bridge::ShapeHandle& shape = item.body->shape;
        auto mesh = tessellate::mesh_shape(shape, tessellate::display_deflection(tessellate::shape_bounds(shape)));
        if (!mesh) return std::nullopt;
        RefinerSeed seed;
        if (auto prepared = tessellate::prepare_display_mesh(shape)) seed = std::move(*prepared);
        return TessellatedBody{std::make_shared<const tessellate::DisplayMesh>(std::move(*mesh)), std::move(seed),
                               item.key, std::move(item.body)};
      },
      threads);
  std::vector<TessellatedBody> out;
  if (auto lock = results.lock()) out = std::move(**lock);
  return out;
}

std::vector<BodyMassRecord> measure_bodies(std::vector<BodyItem> items, std::size_t threads) {
  jobs::Guarded<std::vector<BodyItem>> queue(std::move(items));
  jobs::Guarded<std::vector<BodyMassRecord>> results;
  jobs::parallel_queue(
      queue, results,
      [](BodyItem item) -> std::optional<BodyMassRecord> {
        kernel::bridge::init_kernel_thread();
        double areas = 0;
        for (const features::TopologyFace& face : item.body->topology.faces) areas += face.area;
        BodyMassRecord record{item.body, item.key, false, {}};
        if (auto properties = kernel::adapter::mass_properties(item.body->shape, std::max(areas, 0.0))) {
          record.computed = true;
          record.properties = *properties;
        }
        return record;
      },
      threads);
  std::vector<BodyMassRecord> out;
  if (auto lock = results.lock()) out = std::move(**lock);
  return out;
}

}  // namespace vx::app

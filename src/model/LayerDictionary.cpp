/*
 * Registers each title before the layer joins the order, so a duplicate is refused with both
 * containers unchanged.
 */
#include "model/LayerDictionary.h"

bool LayerDictionary::Add(std::unique_ptr<Layer> layer) {
    if (!layer || !byTitle.try_emplace(layer->GetTitle(), layer.get()).second) return false;
    order.push_back(std::move(layer));
    return true;
}

Layer* LayerDictionary::Find(const std::string& title) const {
    auto it = byTitle.find(title);
    return it == byTitle.end() ? nullptr : it->second;
}

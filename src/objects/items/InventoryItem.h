// InventoryItem: the streamable base of every item a soldier carries: the index of its
// data-file record and its own model, got from the renderer by the data file's model name.
#pragma once

#include <cstdint>

#include "core/object/KQObject.h"
#include "sim/objects/IInventoryItem.h"

class IKQModel;
class KQRandom;
class KQXMLTag;

class InventoryItem : public KQObject, public IInventoryItem {
public:
    InventoryItem() = default;
    InventoryItem(const InventoryItem&) = delete;
    InventoryItem& operator=(const InventoryItem&) = delete;
    // Gives the model back to the renderer.
    ~InventoryItem() override;

    std::uint16_t GetClassID() const override { return GetTypeID(); }

    // The item's element of an inventory's XML form; false when it is refused (the item
    // keeps what it held).
    bool ReadXml(const KQXMLTag& element) override = 0;
    void WriteXml(KQXMLTag& element) const override = 0;
    void SetDataIndex(std::uint16_t index) override = 0;
    void SetDataFile(const KQString& fileName) override = 0;

    std::uint16_t GetDataIndex() const override { return mDataIndex; }

    std::uint32_t GetZoomLevelCount() const override { return 1; }
    float GetZoomFactor(std::uint32_t zoomIndex) const override;
    float GetMaxZoomFactor() const override { return 1.0f; }
    float GetWeight() const override { return 0.0f; }
    // A random share of the item's supply between the fractions low and high: a count of
    // units (here), never 0. Drawn from the stream of the item's owner, who shares it out, so
    // that no other owner's draws move.
    virtual std::uint32_t GetRandomPortion(KQRandom& random, float low, float high) const;

    // Replaces the model with the renderer's model of that name; none is logged and leaves
    // the item without one.
    void LoadModel(const KQString& name);
    IKQModel* GetModel() const { return mModel; }

protected:
    void ReleaseModel();

    IKQModel* mModel = nullptr;
    std::uint16_t mDataIndex = 0;
};

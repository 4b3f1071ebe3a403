// One pickup costume card of a gacha tab page (GachaTabBase): the costume's part
// thumbnails side by side at x 125, 280, 435 ("head.png", then "set_body.png" for a
// set-body costume, else "upper_body.png" and "lower_body.png"), each at scale 0.74 at
// y 618 from "download/Avatar/thumbnail/clothes/<man|woman>/<no>/", on a plate at y 500
// and under a "new" mark at y 696 that blinks forever. A costume number that would lead
// out of the thumbnail folder, or a thumbnail that does not load, shows no thumbnail.
//
// Main thread only.
#pragma once

#include <string>

#include "2d/Layer.h"
#include "Tools/QelVector.h"
#include "json11.hpp"

class GachaPickupClothesLayer : public vantor::Layer {
public:
    /// entry: a pickup list entry ("no", "man_set_body_flg", "woman_set_body_flg").
    static GachaPickupClothesLayer* create(const json11::Json& entry, int sex);

    void onEnter() override;

    virtual std::string getMultipleNo() { return multipleNo; }
    virtual void setMultipleNo(std::string value) { multipleNo = std::move(value); }
    virtual int getSEX() { return SEX; }
    virtual void setSEX(int value) { SEX = value; }
    virtual bool init(const json11::Json& entry, int sex);

    void setThum();
    void setNewMark();

    const std::string& getSexFolder() const { return sexFolder; }
    const QelVector<std::string>& getPartImages() const { return partImages; }

protected:
    GachaPickupClothesLayer() = default;

private:
    std::string multipleNo;
    int SEX = 0;
    std::string sexFolder;
    QelVector<std::string> partImages;
    bool built = false;
};

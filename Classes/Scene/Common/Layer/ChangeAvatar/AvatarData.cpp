/*
 * Makes autoreleased avatar records and gives their values out as a list or as log lines, both
 * read through the virtual getters, so an overridden getter changes either result.
 */
#include "Scene/Common/Layer/ChangeAvatar/AvatarData.h"

#include "Tools/QelConsoleUtil.h"

AvatarData* AvatarData::create() {
    auto* data = new AvatarData();
    data->init();
    // The pool holds the sole reference from here on, so a caller must add the record to a parent
    // or retain it to keep it.
    data->autorelease();
    return data;
}

AvatarData::~AvatarData() { QelConsoleUtil::Log("AvatarData::~AvatarData()"); }

QelVector<int> AvatarData::getPartList() const {
    // A fresh record gives 1, 1, 1, 36, 36, 36. The sex is not part of the list and has to be
    // passed beside it.
    QelVector<int> parts;
    parts.push_back(getAvatarNoHair());
    parts.push_back(getAvatarNoEye());
    parts.push_back(getAvatarNoMouth());
    parts.push_back(getAvatarNoHead());
    parts.push_back(getAvatarNoUpperBody());
    parts.push_back(getAvatarNoLowerBody());
    return parts;
}

void AvatarData::echoData() {
    QelConsoleUtil::Log("_sex: %d", getSex());
    QelConsoleUtil::Log("_avatar_no_hair: %d", getAvatarNoHair());
    QelConsoleUtil::Log("_avatar_no_eye: %d", getAvatarNoEye());
    QelConsoleUtil::Log("_avatar_no_mouth: %d", getAvatarNoMouth());
    QelConsoleUtil::Log("_avatar_no_head: %d", getAvatarNoHead());
    QelConsoleUtil::Log("_avatar_no_upper_body: %d", getAvatarNoUpperBody());
    QelConsoleUtil::Log("_avatar_no_lower_body: %d", getAvatarNoLowerBody());
    QelConsoleUtil::Log("_set_body_flg: %d", getSetBodyFlg() ? 1 : 0);
}

// One avatar look: the sex and the six part numbers the avatar is composed from, plus
// whether the upper and lower body are one set (then both slots hold the set's number).
//
// A node, so that a screen keeps it as a child under a tag and the tree owns it: the
// dress-up screen holds two (tags 111 and 112), the gacha's choice screen one (tag 108).
// A screen never reuses a record across replies; it removes the child and adds a new one.
//
// The record checks nothing: it stores what it is given. Readers take sex 2 as a woman's
// look and every other value (the -1 of a fresh record too) as a man's.
#pragma once

#include "2d/Node.h"
#include "Tools/QelVector.h"

class AvatarData : public vantor::Node {
public:
    /// A record with the defaults: sex -1, hair/eye/mouth 1, head/upper/lower 36, no set.
    static AvatarData* create();

    virtual int getSex() const { return _sex; }
    virtual void setSex(int sex) { _sex = sex; }
    virtual int getAvatarNoHair() const { return _avatar_no_hair; }
    virtual void setAvatarNoHair(int no) { _avatar_no_hair = no; }
    virtual int getAvatarNoEye() const { return _avatar_no_eye; }
    virtual void setAvatarNoEye(int no) { _avatar_no_eye = no; }
    virtual int getAvatarNoMouth() const { return _avatar_no_mouth; }
    virtual void setAvatarNoMouth(int no) { _avatar_no_mouth = no; }
    virtual int getAvatarNoHead() const { return _avatar_no_head; }
    virtual void setAvatarNoHead(int no) { _avatar_no_head = no; }
    virtual int getAvatarNoUpperBody() const { return _avatar_no_upper_body; }
    virtual void setAvatarNoUpperBody(int no) { _avatar_no_upper_body = no; }
    virtual int getAvatarNoLowerBody() const { return _avatar_no_lower_body; }
    virtual void setAvatarNoLowerBody(int no) { _avatar_no_lower_body = no; }
    virtual bool getSetBodyFlg() const { return _set_body_flg; }
    virtual void setSetBodyFlg(bool flag) { _set_body_flg = flag; }

    /// True for sex 2; the folder and file names of the pictures follow it.
    bool isWoman() const { return getSex() == 2; }
    /// The six numbers in composition order: hair, eye, mouth, head, upper, lower body.
    QelVector<int> getPartList() const;

    /// Logs the seven fields, one line each ("_avatar_no_hair: 1", ...). The record holds
    /// nothing private, so the whole of it may be logged.
    void echoData();

    ~AvatarData() override;

protected:
    AvatarData() = default;

private:
    int _sex = -1;
    int _avatar_no_hair = 1;
    int _avatar_no_eye = 1;
    int _avatar_no_mouth = 1;
    int _avatar_no_head = 36;
    int _avatar_no_upper_body = 36;
    int _avatar_no_lower_body = 36;
    bool _set_body_flg = false;
};

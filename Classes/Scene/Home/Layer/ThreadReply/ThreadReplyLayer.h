// The detail of one bulletin thread over the town (node name "ThreadReplyLayer"), opened
// by the town scene (z 9, tag 9) from a notice, or by the board panel (z 2, tag 2) from a
// post. For now the stand-in page; its return button runs the opener's onClose, which
// slides the detail out and removes it.
//
// Main thread only.
#pragma once

#include <functional>
#include <string>

#include "2d/Layer.h"
#include "Tools/QelVector.h"

class ThreadReplyLayer : public vantor::Layer {
public:
    static ThreadReplyLayer* create(float height, const std::string& threadId, bool openReply, QelVector<int> ngUserIds,
                                    const std::function<void()>& onClose);
    virtual bool init(float height, const std::string& threadId, bool openReply, QelVector<int> ngUserIds,
                      const std::function<void()>& onClose);
    void onEnter() override;
    /// Closes an open detail (as its return button does).
    void Finish();
    /// Moves its copy of the board panel's lower edge by dy, clamped as the panel's
    /// ([200, height - 104]).
    void updateBottomPositionY(float dy);
    float getBottomPositionY() const { return _height; }

    const std::string& getThreadId() const { return _thread_id; }
    const QelVector<int>& getNgUserIds() const { return _ng_user_ids; }

protected:
    ThreadReplyLayer() = default;

private:
    float _height = 0.f;
    std::string _thread_id;
    bool _open_reply = false;
    QelVector<int> _ng_user_ids;
    std::function<void()> _on_close;
};

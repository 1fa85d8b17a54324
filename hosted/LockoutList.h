#pragma once

// One key's side of the lockout, as the lockout relay sees it: the key's
// list of the keys that hold the lockout, and whether the key itself is
// down. The relay applies every press and release to each key's list, so
// the lists stay equal; it knows nothing else of the key.
class LockoutList
{
public:
    virtual int keyIndex() const = 0;
    virtual bool isKeyDown() const = 0;
    virtual void lockoutRegister(int keyNumber) = 0;
    // False when the list did not hold the key.
    virtual bool lockoutRemove(int keyNumber) = 0;
    virtual void clearLockoutList() = 0;

protected:
    ~LockoutList() = default;
};

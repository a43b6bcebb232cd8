#pragma once
// What the shortcut storage and the restaurant parameter record need of the
// application context: its main connection, asked for each time it is used.
// The application context implements it and registers itself while it
// lives; the data layer cannot see the context itself.
class TCB4DataBaseMV;

class TDataContext
{
public:
    virtual ~TDataContext() = default;
    // Created and connected on the first call; a failure to connect raises.
    virtual TCB4DataBaseMV *dbConnection() = 0;
};

// The registered context; raises when none is.
TDataContext &DataContext();
bool HasDataContext();
// A context that goes away takes itself back (only when it is the one registered).
void SetDataContext(TDataContext *Context);
void ReleaseDataContext(TDataContext *Context);

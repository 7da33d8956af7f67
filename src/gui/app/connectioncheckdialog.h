#pragma once

class QWidget;
class ConnectionCheck;

/// Asks whether the Internet can be reached before an on-line operation; true means go on.
/// Runs the check (waiting in a local event loop), and when it fails offers "Einmalig",
/// "Bis zum Programmende", "Dauerhaft" (writes "Program.ini") and "Abbrechen"; cancelling
/// says "Sie haben die Operation abgebrochen!" and answers false.
bool CheckInternetConnection(QWidget *parent, ConnectionCheck *check);

#pragma once

class QWidget;

// Hides a purely decorative view, children included, from accessibility
// services: its text is already said by the page around it.
void markDecorative(QWidget *widget);
bool isMarkedDecorative(const QWidget *widget);
